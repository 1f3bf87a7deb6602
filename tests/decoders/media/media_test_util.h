#pragma once

#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

#include "decoders/decoded.h"

namespace orvane::testing {

// The row's value in the record's sections, or "<absent>".
inline QString info_value(const decoders::Decoded& record, const QString& title,
                          const QString& label) {
    for (const auto& section : record.info) {
        if (section.title != title) continue;
        for (const auto& [l, v] : section.rows)
            if (l == label) return v;
    }
    return QStringLiteral("<absent>");
}

// True when the pixel at (x, y) is mostly red (the fixtures' marker quarter).
inline bool is_red(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return c.red() > 150 && c.green() < 100 && c.blue() < 100;
}
inline bool is_blue(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return c.blue() > 150 && c.red() < 100;
}

// Which quarter of the image holds the red marker: 0 top-left, 1 top-right, 2 bottom-left,
// 3 bottom-right; -1 when none or several.
inline int red_quarter(const QImage& image) {
    const int w = image.width(), h = image.height();
    const int xs[] = {w / 4, 3 * w / 4, w / 4, 3 * w / 4};
    const int ys[] = {h / 4, h / 4, 3 * h / 4, 3 * h / 4};
    int found = -1;
    for (int q = 0; q < 4; ++q) {
        if (!is_red(image, xs[q], ys[q])) continue;
        if (found >= 0) return -1;
        found = q;
    }
    return found;
}

inline bool copy_file(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to);
}

}  // namespace orvane::testing
