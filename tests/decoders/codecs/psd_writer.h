#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>

namespace orvane::testing {

// Writes small Photoshop documents for the tests and the benchmark: planes given as 8-bit values
// (or floats for depth 32), any compression method, PSD or PSB, optional layer-section filler.
struct PsdDocument {
    int width = 2;
    int height = 2;
    int channels = 3;
    int depth = 8;
    int mode = 3;  // RGB
    int compression = 0;
    bool psb = false;
    // One value per sample, planar (channel, row, column); 16-bit values are written as v * 257
    // unless wide16 is given.
    std::vector<std::uint8_t> samples;
    std::vector<std::uint16_t> wide16;
    std::vector<float> floats;  // depth 32
    QByteArray colour_mode_data;
    QByteArray icc;            // written as image resource 1039 when not empty
    QByteArray layer_section;  // written as the layer and mask information section
};

QByteArray write_psd(const PsdDocument& document);

// PackBits encoding of one row (literal runs and repeats).
QByteArray pack_bits(const QByteArray& row);

}  // namespace orvane::testing
