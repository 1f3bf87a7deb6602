#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>

namespace orvane::testing {

// A small lossless JPEG (SOF3) encoder for the tests: one interleaved scan, one Huffman table,
// any predictor, optional restart interval. Samples are interleaved per pixel.
QByteArray write_lossless_jpeg(const std::vector<std::uint16_t>& samples, int width, int height,
                               int components, int precision, int predictor, int restart = 0);

}  // namespace orvane::testing
