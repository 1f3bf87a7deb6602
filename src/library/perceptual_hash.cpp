#include "library/perceptual_hash.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace orvane::library {
namespace {

constexpr int N = 32;    // side of the grey picture
constexpr int KEEP = 8;  // side of the block of frequencies kept
// Below this spread of the kept frequencies other than the constant the picture has no structure
// worth a fingerprint (grey levels 0-255 summed over the DCT's orthonormal basis).
constexpr double MIN_ENERGY = 4.0;

using Grid = std::array<double, N * N>;

// The orthonormal DCT-II basis, cos((2x + 1) u pi / 2N) scaled, for the first KEEP frequencies.
const std::array<std::array<double, N>, KEEP>& basis() {
    static const auto table = [] {
        std::array<std::array<double, N>, KEEP> t{};
        for (int u = 0; u < KEEP; ++u) {
            const double scale = u == 0 ? std::sqrt(1.0 / N) : std::sqrt(2.0 / N);
            for (int x = 0; x < N; ++x)
                t[u][x] = scale * std::cos((2 * x + 1) * u * std::numbers::pi / (2.0 * N));
        }
        return t;
    }();
    return table;
}

// The picture as 32 x 32 grey levels (Rec. 601 luma), each cell the mean of the pixels it covers,
// pixels on a cell's edge shared by their covered fraction. Alpha is ignored.
Grid grey_cells(const QImage& source) {
    // A picture smaller than the grid is first stretched to it, so every cell covers pixels.
    const QImage stretched =
        source.width() < N || source.height() < N
            ? source.scaled(std::max(N, source.width()), std::max(N, source.height()),
                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            : source;
    const QImage image = stretched.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    // Column weights: how much of pixel column x falls into cell column c (and likewise rows).
    auto spans = [](int length) {
        std::vector<std::array<std::pair<int, double>, 2>> out(length);
        const double cell = static_cast<double>(length) / N;
        for (int x = 0; x < length; ++x) {
            const double start = x / cell;
            const double end = (x + 1) / cell;
            const int first = std::min(N - 1, static_cast<int>(start));
            const int last = std::min(N - 1, static_cast<int>(std::ceil(end) - 1));
            if (first == last || end <= first + 1) {
                out[x] = {{{first, 1.0}, {first, 0.0}}};
            } else {
                const double part = (first + 1 - start) / (end - start);
                out[x] = {{{first, part}, {last, 1.0 - part}}};
            }
        }
        return out;
    };
    const auto columns = spans(width);
    const auto rows = spans(height);
    Grid sums{};
    Grid weights{};
    std::vector<double> line(N);
    std::vector<double> line_weight(N);
    for (int y = 0; y < height; ++y) {
        std::fill(line.begin(), line.end(), 0.0);
        std::fill(line_weight.begin(), line_weight.end(), 0.0);
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = pixels[x];
            const double grey = 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
            for (const auto& [cell, w] : columns[x]) {
                line[cell] += w * grey;
                line_weight[cell] += w;
            }
        }
        for (const auto& [cell_row, w] : rows[y]) {
            if (w == 0.0) continue;
            for (int c = 0; c < N; ++c) {
                sums[cell_row * N + c] += w * line[c];
                weights[cell_row * N + c] += w * line_weight[c];
            }
        }
    }
    for (int i = 0; i < N * N; ++i) sums[i] = weights[i] > 0 ? sums[i] / weights[i] : 0.0;
    return sums;
}

}  // namespace

std::optional<std::uint64_t> perceptual_hash(const QImage& image) {
    if (image.isNull() || image.width() < 1 || image.height() < 1) return std::nullopt;
    const Grid grey = grey_cells(image);
    const auto& cosines = basis();
    // Rows first: for every grey row y, the lowest KEEP frequencies across it.
    std::array<std::array<double, KEEP>, N> across{};
    for (int y = 0; y < N; ++y) {
        for (int u = 0; u < KEEP; ++u) {
            double sum = 0.0;
            for (int x = 0; x < N; ++x) sum += grey[y * N + x] * cosines[u][x];
            across[y][u] = sum;
        }
    }
    std::array<double, KEEP * KEEP> coefficients{};
    for (int v = 0; v < KEEP; ++v) {
        for (int u = 0; u < KEEP; ++u) {
            double sum = 0.0;
            for (int y = 0; y < N; ++y) sum += across[y][u] * cosines[v][y];
            coefficients[v * KEEP + u] = sum;
        }
    }
    // The constant term (the mean grey) is always above the median; the spread is the others'.
    double energy = 0.0;
    for (std::size_t i = 1; i < coefficients.size(); ++i)
        energy += coefficients[i] * coefficients[i];
    if (std::sqrt(energy / (coefficients.size() - 1)) < MIN_ENERGY) return std::nullopt;

    std::array<double, KEEP* KEEP> sorted = coefficients;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double median = sorted[sorted.size() / 2];
    std::uint64_t hash = 0;
    for (std::size_t i = 0; i < coefficients.size(); ++i)
        if (coefficients[i] > median) hash |= std::uint64_t{1} << i;
    return hash;
}

}  // namespace orvane::library
