/*
 * Works out the pixel sizes the resize dialog offers and the file size it predicts. Given one
 * side, a percentage or the long side, the other side follows the source's ratio and is rounded to
 * at least one pixel. An empty source gives an empty QSize, and the estimate gives 0.
 */
#include "writers/resize_plan.h"

#include <algorithm>
#include <cmath>

namespace orvane::viewer {

namespace {

// Rounds to the nearest pixel, so a side that would shrink to 0.4 still keeps 1.
int at_least_one(double v) {
    return std::max(1, int(std::lround(v)));
}

}  // namespace

std::vector<ResizePreset> resize_presets() {
    using K = ResizePreset::Kind;
    return {{QStringLiteral("50 %"), K::Percent, 50},
            {QStringLiteral("1920 px"), K::LongSide, 1920},
            {QStringLiteral("2048 px"), K::LongSide, 2048},
            {QStringLiteral("3840 px (4K)"), K::LongSide, 3840}};
}

QSize size_for_width(QSize source, int width) {
    if (source.isEmpty()) return {};
    width = std::max(1, width);
    // A 4000x3000 source at width 1920 gives 1920*3000/4000 = 1440, so the result is 1920x1440.
    return QSize(width, at_least_one(double(width) * source.height() / source.width()));
}

QSize size_for_height(QSize source, int height) {
    if (source.isEmpty()) return {};
    height = std::max(1, height);
    return QSize(at_least_one(double(height) * source.width() / source.height()), height);
}

QSize size_for_percent(QSize source, double percent) {
    // The test !(percent > 0) also turns away NaN, which percent <= 0 would let through.
    if (source.isEmpty() || !(percent > 0)) return {};
    return QSize(at_least_one(source.width() * percent / 100.0),
                 at_least_one(source.height() * percent / 100.0));
}

QSize size_for_long_side(QSize source, int long_side) {
    if (source.isEmpty()) return {};
    // A square source takes the width branch.
    return source.width() >= source.height() ? size_for_width(source, long_side)
                                             : size_for_height(source, long_side);
}

QSize size_for_preset(QSize source, const ResizePreset& preset) {
    return preset.kind == ResizePreset::Kind::Percent ? size_for_percent(source, preset.value)
                                                      : size_for_long_side(source, preset.value);
}

QSize limit_enlarging(QSize source, QSize target, bool enlarge, bool linked) {
    if (enlarge || target.isEmpty()) return target;
    // Linked sides keep the ratio, so the whole source size replaces the target rather than one
    // side being trimmed.
    if (linked)
        return target.width() > source.width() || target.height() > source.height() ? source
                                                                                    : target;
    // With unlinked sides, each side is capped alone: a source of 800x600 and a target of 1000x500
    // give 800x500.
    return target.boundedTo(source);
}

qint64 estimated_file_size(qint64 source_bytes, QSize source, QSize target) {
    if (source.isEmpty() || target.isEmpty() || source_bytes <= 0) return 0;
    const double ratio =
        double(target.width()) * target.height() / (double(source.width()) * source.height());
    // A 4000x3000 source of 2000000 bytes resized to 2000x1500 has a ratio of 0.25, so the
    // estimate is about 500000 bytes, and never under 1024.
    return std::max<qint64>(qint64(std::llround(source_bytes * ratio)), 1024);
}

}  // namespace orvane::viewer
