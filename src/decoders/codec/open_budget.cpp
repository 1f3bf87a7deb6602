#include "decoders/codec/open_budget.h"

#include <cstdint>

#include "decoders/decode_budget.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

// A JPEG whose frame header is progressive (SOF2, SOF6, SOF10, SOF14): libjpeg keeps every
// coefficient of the image until the last scan, whatever the output scale.
bool is_progressive_jpeg(const QByteArray& head) {
    if (head.size() < 4 || quint8(head[0]) != 0xFF || quint8(head[1]) != 0xD8) return false;
    qsizetype pos = 2;
    while (pos + 4 <= head.size()) {
        if (quint8(head[pos]) != 0xFF) return false;
        const quint8 marker = quint8(head[pos + 1]);
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE) return true;
        if ((marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
             marker != 0xCC) ||
            marker == 0xDA || marker == 0xD9)
            return false;
        const int length = (quint8(head[pos + 2]) << 8) | quint8(head[pos + 3]);
        if (length < 2) return false;
        pos += 2 + length;
    }
    return false;
}

// A PNG whose header asks for Adam7 interlacing: the whole image is decoded before any row.
bool is_interlaced_png(const QByteArray& head) {
    return head.size() >= 29 && head.startsWith("\x89PNG\r\n\x1a\n") && head.mid(12, 4) == "IHDR" &&
           head[28] != 0;
}

}  // namespace

bool streams_when_reduced(const QString& loader, const QByteArray& head) {
    if (loader.startsWith(QLatin1String("jpegload"))) return !is_progressive_jpeg(head);
    if (loader.startsWith(QLatin1String("pngload"))) return !is_interlaced_png(head);
    return loader.startsWith(QLatin1String("tiffload")) ||
           loader.startsWith(QLatin1String("vipsload"));
}

void check_opened_size(const vips::VImage& header, const QString& loader, const QByteArray& head) {
    const auto width = std::uint64_t(header.width());
    const auto height = std::uint64_t(header.height());
    if (streams_when_reduced(loader, head)) {
        check_streamed_size(width, height);
        return;
    }
    std::uint64_t bytes_per_pixel =
        std::uint64_t(header.bands()) * vips_format_sizeof(header.format());
    // Progressive JPEG: two bytes of coefficients per sample, held for the whole image.
    if (is_progressive_jpeg(head)) bytes_per_pixel = std::uint64_t(header.bands()) * 2;
    check_budget(width, height, bytes_per_pixel);
}

}  // namespace orvane::decoders
