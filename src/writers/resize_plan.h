#pragma once

#include <vector>

#include <QSize>
#include <QString>
#include <QtGlobal>

namespace orvane::viewer {

// A quick choice of the resize dialog: a percentage of the image or a length of its long side.
struct ResizePreset {
    enum class Kind { Percent, LongSide };
    QString label;
    Kind kind = Kind::Percent;
    int value = 100;
};
// 50 %, and 1920, 2048 and 3840 pixels on the long side.
std::vector<ResizePreset> resize_presets();

// The size of source with one side given and the other following its ratio (at least 1 pixel).
QSize size_for_width(QSize source, int width);
QSize size_for_height(QSize source, int height);
// The size of source scaled by percent.
QSize size_for_percent(QSize source, double percent);
// The size of source with its long side at long_side pixels.
QSize size_for_long_side(QSize source, int long_side);
QSize size_for_preset(QSize source, const ResizePreset& preset);
// target, unless it would enlarge a side of source and enlarging was not asked for: then source's
// own size when the sides are linked, each side at most source's when they are not.
QSize limit_enlarging(QSize source, QSize target, bool enlarge, bool linked);
// A rough size of the resized file: the source's bytes per pixel at the new pixel count, with a
// small floor for the headers and metadata the file keeps.
qint64 estimated_file_size(qint64 source_bytes, QSize source, QSize target);

}  // namespace orvane::viewer
