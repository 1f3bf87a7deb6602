// The codec headers (libvips, glib) come before Qt's so that Qt's keywords do not clash with glib.
#include "decoders/codec/avif_reader.h"
#include "decoders/codec/jxl_reader.h"

#include "decoders/codec_set/generic_reader.h"

#include <cstring>

#include "decoders/codec_set/avif_decoder.h"
#include "decoders/codec_set/codec_set.h"
#include "decoders/codec_set/dds_decoder.h"
#include "decoders/codec_set/exr_decoder.h"
#include "decoders/codec_set/j2k_decoder.h"
#include "decoders/codec_set/jls_decoder.h"
#include "decoders/codec_set/jpeg_decoder.h"
#include "decoders/codec_set/jpeg_markers.h"
#include "decoders/codec_set/jxl_decoder.h"
#include "decoders/codec_set/jxr_decoder.h"
#include "decoders/codec_set/ktx_decoder.h"
#include "decoders/codec_set/lerc_decoder.h"
#include "decoders/codec_set/ljpeg_decoder.h"
#include "decoders/codec_set/rgbe_decoder.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

// Returns the first SOF-type marker met while stepping from segment to segment. A JPEG-LS frame
// returns 0xf7; no marker before the scan returns 0.
int jpeg_frame_marker(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const std::size_t n = std::size_t(bytes.size());
    // At least SOI plus one marker's two bytes must be present, and the bytes must open with SOI.
    if (n < 4 || p[0] != 0xff || p[1] != 0xd8) return 0;
    std::size_t i = 2;
    // Four bytes are needed at i: the marker pair and the two length bytes read below.
    while (i + 4 <= n) {
        if (p[i] != 0xff) return 0;
        const int marker = p[i + 1];
        // Extra 0xff bytes are fill before a marker, so they are skipped one at a time.
        if (marker == 0xff) {
            ++i;
            continue;
        }
        // Frame markers are 0xc0-0xcf except DHT (0xc4), JPG (0xc8) and DAC (0xcc), which share
        // that range but start no frame.
        if ((marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 &&
             marker != 0xcc) ||
            marker == 0xf7)
            return marker;
        // A scan start or image end before any frame marker means there is no frame header to
        // report.
        if (marker == 0xda || marker == 0xd9) return 0;
        // The big-endian segment length counts its own two bytes but not the marker. For example,
        // at i=2 a length of 16 moves i to 2+2+16 = 20.
        i += 2 + ((std::size_t(p[i + 2]) << 8) | p[i + 3]);
    }
    return 0;
}

SampleArray read_generic_bytes(const QByteArray& bytes) {
    auto starts = [&](const char* magic, std::size_t n) {
        return std::size_t(bytes.size()) >= n && std::memcmp(bytes.constData(), magic, n) == 0;
    };
    // Tests run from fixed prefixes to the format probes, and only then to the JPEG walk, so the
    // first match decides. Each decoder gets the whole buffer.
    if (starts("\x76\x2f\x31\x01", 4)) return decode_exr(bytes);
    if (starts("#?", 2)) return decode_rgbe(bytes);
    if (starts("II\xbc", 3)) return decode_jxr(bytes);
    if (starts("DDS ", 4)) return decode_dds(bytes);
    if (looks_like_ktx(bytes)) return decode_ktx(bytes);
    if (looks_like_lerc(bytes)) return decode_lerc(bytes);
    if (looks_like_j2k(bytes)) return decode_j2k(bytes);
    if (looks_like_jxl(bytes)) return decode_jxl_array(bytes);
    if (looks_like_avif(bytes)) return decode_avif_array(bytes);
    // Lossless (0xc3), JPEG-LS and Huffman baseline, extended or progressive frames each have
    // their own decoder. The remaining frame kinds (arithmetic or hierarchical) are refused by
    // name rather than reported as unknown.
    switch (jpeg_frame_marker(bytes)) {
        case 0:
            break;
        case 0xf7:
            return decode_jls(bytes);
        case 0xc3:
            return decode_lossless_jpeg(bytes);
        case 0xc0:
        case 0xc1:
        case 0xc2:
            return decode_jpeg(bytes);
        default:
            throw LoadError(QStringLiteral("JPEG: processo de codificação não suportado"));
    }
    // Reached only when no prefix, probe or JPEG frame matched.
    throw LoadError(QStringLiteral("formato não reconhecido pelo ") + CODEC_SET_NAME);
}

// The whole file is read into memory before its first bytes are examined.
SampleArray read_generic(const QString& path) {
    return read_generic_bytes(read_bytes(path));
}

}  // namespace orvane::decoders
