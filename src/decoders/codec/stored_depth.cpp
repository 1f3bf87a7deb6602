/*
 * Reports the stored sample depth and whether the pixels are palette indexes, judging by the
 * file's leading bytes. PNG and BMP values come from fixed header offsets, GIF always counts as
 * 8-bit palette and Netpbm bitmaps as 1 bit. A TIFF is opened through libtiff by path. An
 * unrecognised or unreadable header yields the zero default.
 */
#include "decoders/codec/stored_depth.h"

#include <memory>

#include <tiffio.h>

#include <QFile>

namespace orvane::decoders {
namespace {

quint8 byte_at(const QByteArray& head, qsizetype at) {
    // Reads past the end give 0, so a short head never indexes out of range.
    return at < head.size() ? static_cast<quint8>(head[at]) : 0;
}

StoredDepth png_depth(const QByteArray& head) {
    // IHDR is the first chunk: bit depth at 24, colour type at 25.
    if (head.size() < 26 || head.mid(12, 4) != "IHDR") return {};
    const int colour_type = byte_at(head, 25);
    // Colour type 3 marks a palette; an 8-bit RGBA PNG gives {8, false}.
    return {byte_at(head, 24), colour_type == 3};
}

StoredDepth tiff_depth(const QString& path) {
    if (path.isEmpty()) return {};
    struct Close {
        void operator()(TIFF* tiff) const { TIFFClose(tiff); }
    };
    // Only the first directory is read; "m" maps nothing into memory.
    std::unique_ptr<TIFF, Close> tiff(TIFFOpen(QFile::encodeName(path).constData(), "rm"));
    if (!tiff) return {};
    uint16_t bits = 0;
    // Stays "min is black", so not palette, when the tag is absent.
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    // TIFFGetFieldDefaulted supplies the TIFF default when the tag is absent.
    if (!TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits)) return {};
    TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    return {bits, photometric == PHOTOMETRIC_PALETTE};
}

}  // namespace

StoredDepth stored_depth(const QByteArray& head, const QString& path) {
    if (head.startsWith("\x89PNG\r\n\x1a\n")) return png_depth(head);
    if (head.startsWith("GIF8")) return {8, true};
    if (head.startsWith("II*\0") || head.startsWith("MM\0*")) return tiff_depth(path);
    if (head.startsWith("BM") && head.size() >= 30) {
        const int bits = byte_at(head, 28) | (byte_at(head, 29) << 8);
        // The BMP bit count is at 28, little-endian. A count of 1 gives {1, false}, 4 or 8 gives
        // {0, true}, and 24 gives {0, false}.
        return {bits == 1 ? 1 : 0, bits > 1 && bits <= 8};
    }
    // P1 and P4 are the Netpbm bitmap types, ASCII and binary.
    if (head.size() >= 2 && head[0] == 'P' && (head[1] == '1' || head[1] == '4')) return {1, false};
    return {};
}

}  // namespace orvane::decoders
