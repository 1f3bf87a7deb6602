#pragma once

#include <cstdint>

#include <QString>

#include "decoders/load_error.h"

namespace orvane::decoders {

// The most pixel memory one decode may hold at once: the largest picture the viewer shows
// (260 million pixels) at four bytes a pixel. Every loader and reader checks the size a file
// declares against it before it allocates anything, so a small file cannot make a decode take
// more memory than a picture at the display limit would.
inline constexpr std::uint64_t DECODE_BUDGET_BYTES = 1'040'000'000;

// Readers that shrink while they read (baseline JPEG, PNG without interlacing, TIFF) never hold
// the whole image, so they may open larger files; beyond this many pixels even the reduction
// would take minutes.
inline constexpr std::uint64_t MAX_STREAMED_PIXELS = std::uint64_t(32) * 260'000'000;

// Whether frames of width x height pixels of bytes_per_pixel bytes each fit in the budget.
inline bool within_budget(std::uint64_t width, std::uint64_t height, std::uint64_t bytes_per_pixel,
                          std::uint64_t frames = 1) {
    const double bytes = double(width) * double(height) * double(bytes_per_pixel) * double(frames);
    return bytes <= double(DECODE_BUDGET_BYTES);
}

// Throws LoadError when the declared image does not fit in the budget.
inline void check_budget(std::uint64_t width, std::uint64_t height, std::uint64_t bytes_per_pixel,
                         std::uint64_t frames = 1) {
    if (!within_budget(width, height, bytes_per_pixel, frames))
        throw LoadError(
            QStringLiteral("imagem grande demais para a memória (%1 × %2)").arg(width).arg(height));
}

// Throws LoadError when an image that a reader shrinks while reading declares more pixels than
// even such a reader should go through.
inline void check_streamed_size(std::uint64_t width, std::uint64_t height) {
    if (double(width) * double(height) > double(MAX_STREAMED_PIXELS))
        throw LoadError(QStringLiteral("imagem grande demais (%1 × %2)").arg(width).arg(height));
}

}  // namespace orvane::decoders
