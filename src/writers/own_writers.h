#pragma once

#include <vector>

#include <QByteArray>

namespace orvane::viewer {

// Tightly packed 8-bit pixels, bands interleaved: 3 (RGB) or 4 (RGBA).
struct Pixels {
    int width = 0;
    int height = 0;
    int bands = 3;
    QByteArray data;

    const uchar* row(int y) const {
        return reinterpret_cast<const uchar*>(data.constData()) + qsizetype(y) * width * bands;
    }
};

// File contents for the formats whose writers are our own.
// Truevision TGA, run-length encoded, 24 or 32 bits, top-left origin.
QByteArray tga_bytes(const Pixels& image);
// "Quite OK Image" format, 3 or 4 channels, sRGB.
QByteArray qoi_bytes(const Pixels& image);
// Windows bitmap, rows bottom-up: 24 bits, or 32 bits with an alpha mask (a version 4 header)
// when any pixel is not opaque.
QByteArray bmp_bytes(const Pixels& image);
// bmp (as bmp_bytes writes it) with the pixels per metre that source (a BMP file's bytes)
// states, sides exchanged when swap_sides (a quarter turn); bmp as it was when source states
// none (a core header, or zero).
QByteArray with_bmp_density(const QByteArray& bmp, const QByteArray& source, bool swap_sides);
// Windows icon holding one 32-bit entry per image (each square, at most 256 pixels on a side).
QByteArray ico_bytes(const std::vector<Pixels>& entries);

}  // namespace orvane::viewer
