#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace orvane::decoders::block_sums {

// The arithmetic of averaging factor x factor blocks, shared by the lazy libvips image
// (block_average.h) and the reducers of the codec set: sums down the columns of a block's rows,
// then across each block. A last, partial block is the average of the pixels it holds; integer
// samples round to nearest.

// Sums: 32 bits hold any block of 8-bit samples and a block of up to 256 x 256 16-bit ones.
template <typename T>
using Sum =
    std::conditional_t<std::is_floating_point_v<T>, double,
                       std::conditional_t<std::is_signed_v<T>, std::int64_t, std::uint64_t>>;
template <typename T>
using NarrowSum = std::conditional_t<
    (sizeof(T) <= 2), std::conditional_t<std::is_signed_v<T>, std::int32_t, std::uint32_t>, Sum<T>>;

template <typename T, typename S>
T mean(S sum, S count) {
    if constexpr (std::is_floating_point_v<T>) {
        return T(sum / count);
    } else if constexpr (std::is_signed_v<S>) {
        return T(std::llround(double(sum) / double(count)));
    } else {
        return T((sum + count / 2) / count);
    }
}

// True when a block's sum of T samples fits the narrow sum type.
template <typename T>
bool narrow_fits(int factor) {
    if constexpr (sizeof(T) <= 2) {
        constexpr double largest = double(1u << (8 * sizeof(T)));
        return double(factor) * double(factor) * largest < 2147483648.0;
    } else {
        return false;
    }
}

// One output row of out_width pixels starting at output column out_left, from `rows` input rows
// (first .. first + rows - 1) of an image in_width pixels wide. row_at(y) gives the samples of row
// y from input column out_left x factor on; `column` is scratch space.
template <typename T, typename S, typename RowAt>
void average_row(RowAt row_at, int first, int rows, int in_width, int bands, int factor,
                 int out_left, int out_width, std::vector<S>& column, T* out) {
    const int in_left = out_left * factor;
    const int in_right = std::min(in_width, (out_left + out_width) * factor);
    const std::size_t samples = std::size_t(in_right - in_left) * std::size_t(bands);
    column.assign(samples, S(0));
    S* sums = column.data();
    for (int y = first; y < first + rows; ++y) {
        const T* p = row_at(y);
        for (std::size_t i = 0; i < samples; ++i) sums[i] += S(p[i]);
    }
    for (int x = 0; x < out_width; ++x) {
        const int x0 = (out_left + x) * factor;
        const int cols = std::min(factor, in_width - x0);
        const S count = S(cols) * S(rows);
        const S* block = sums + std::size_t(x0 - in_left) * std::size_t(bands);
        for (int b = 0; b < bands; ++b) {
            S sum = 0;
            for (int c = 0; c < cols; ++c) sum += block[std::size_t(c) * std::size_t(bands) + b];
            out[std::size_t(x) * std::size_t(bands) + b] = mean<T>(sum, count);
        }
    }
}

// Averages a band of `rows` tightly packed rows (in_width x bands samples each, the band starting
// on a block boundary) into ceil(rows / factor) rows of ceil(in_width / factor) pixels at out.
template <typename T, typename S>
void average_band_as(const T* in, int in_width, int rows, int bands, int factor, T* out) {
    const std::size_t in_row = std::size_t(in_width) * std::size_t(bands);
    const int out_width = (in_width + factor - 1) / factor;
    const std::size_t out_row = std::size_t(out_width) * std::size_t(bands);
    std::vector<S> column;
    for (int first = 0, y = 0; first < rows; first += factor, ++y) {
        average_row<T, S>([&](int row) { return in + std::size_t(row) * in_row; }, first,
                          std::min(factor, rows - first), in_width, bands, factor, 0, out_width,
                          column, out + std::size_t(y) * out_row);
    }
}

template <typename T>
void average_band(const T* in, int in_width, int rows, int bands, int factor, T* out) {
    if (narrow_fits<T>(factor))
        average_band_as<T, NarrowSum<T>>(in, in_width, rows, bands, factor, out);
    else
        average_band_as<T, Sum<T>>(in, in_width, rows, bands, factor, out);
}

}  // namespace orvane::decoders::block_sums
