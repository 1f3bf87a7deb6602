/*
 * Parses JPEG header segments straight from the bytes and drives TurboJPEG's lossless transform.
 * walk_segments stops at the first scan. The marker-level queries (orientation, multi-picture and
 * progressive flags, ICC chunks, quality and subsampling) are callbacks over it. transform_jpeg
 * runs tjTransform, then patches the EXIF orientation in the copied bytes through
 * set_jpeg_orientation.
 */
#include "writers/jpeg_turn.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>

#include <turbojpeg.h>

namespace orvane::viewer {

void TjDeleter::operator()(void* handle) const {
    tjDestroy(handle);
}

namespace {

// Buffers that tjTransform allocates must be returned through tjFree.
struct TjBufferDeleter {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

// Returns the byte at i as 0..255, since QByteArray's char may be signed.
int u8(const QByteArray& b, qsizetype i) {
    return static_cast<uchar>(b[i]);
}

// Walks the marker segments before the scan data: f(marker, start of payload, payload length)
// returns false to stop.
template <typename F>
void walk_segments(const QByteArray& jpeg, F f) {
    if (jpeg.size() < 4 || u8(jpeg, 0) != 0xFF || u8(jpeg, 1) != 0xD8) return;
    qsizetype pos = 2;
    // Each segment is FF, the marker, then a big-endian length that counts itself. For example, FF
    // E1 00 10 has a 14-byte payload at pos+4 and the next segment at pos+18.
    while (pos + 4 <= jpeg.size()) {
        if (u8(jpeg, pos) != 0xFF) return;
        const int marker = u8(jpeg, pos + 1);
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        // SOS starts the entropy-coded data and EOI ends the file, so nothing past them is parsed.
        if (marker == 0xDA || marker == 0xD9) return;
        const int length = (u8(jpeg, pos + 2) << 8) | u8(jpeg, pos + 3);
        // A length that is too short, or that runs past the data, ends the walk instead of being
        // read out of range.
        if (length < 2 || pos + 2 + length > jpeg.size()) return;
        if (!f(marker, pos + 4, qsizetype(length - 2))) return;
        pos += 2 + length;
    }
}

// Position of the EXIF orientation value (2 bytes) and its byte order, or -1.
qsizetype orientation_offset(const QByteArray& jpeg, bool& big_endian) {
    qsizetype found = -1;
    walk_segments(jpeg, [&](int marker, qsizetype start, qsizetype length) {
        // Requires the six-byte Exif header plus an eight-byte TIFF header: byte order, the value
        // 42 and the IFD0 offset.
        if (marker != 0xE1 || length < 14 || jpeg.mid(start, 6) != QByteArray("Exif\0\0", 6))
            return true;
        const qsizetype tiff = start + 6;
        const qsizetype end = start + length;
        big_endian = jpeg[tiff] == 'M';
        auto get16 = [&](qsizetype at) -> int {
            return big_endian ? (u8(jpeg, at) << 8) | u8(jpeg, at + 1)
                              : (u8(jpeg, at + 1) << 8) | u8(jpeg, at);
        };
        auto get32 = [&](qsizetype at) -> quint32 {
            return big_endian ? (quint32(get16(at)) << 16) | quint32(get16(at + 2))
                              : (quint32(get16(at + 2)) << 16) | quint32(get16(at));
        };
        if (get16(tiff + 2) != 42) return false;
        const qsizetype ifd = tiff + qsizetype(get32(tiff + 4));
        if (ifd < tiff + 8 || ifd + 2 > end) return false;
        const int count = get16(ifd);
        for (int i = 0; i < count; ++i) {
            // IFD0 entries are 12 bytes each: tag, type, count and a 4-byte value field.
            const qsizetype entry = ifd + 2 + qsizetype(i) * 12;
            if (entry + 12 > end) break;
            // Tag 274 (Orientation), type SHORT, one value, held in the entry itself.
            if (get16(entry) == 0x0112 && get16(entry + 2) == 3 && get32(entry + 4) == 1) {
                found = entry + 8;
                break;
            }
        }
        // Only the first EXIF segment is examined; the walk stops whether or not the tag was
        // found.
        return false;
    });
    return found;
}

// The IJG luminance table in natural order.
constexpr std::array<int, 64> STD_LUMINANCE = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

// Maps each position in the stored zigzag order to its index in natural row-major order.
constexpr std::array<int, 64> ZIGZAG_TO_NATURAL = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Tries every IJG quality and rebuilds the scaled table: the scale is 5000/q below 50 and 200-2q
// from 50 up. At q=75 the scale is 50, so the first entry 16 becomes (800+50)/100 = 8. The lowest
// summed absolute difference wins, and the lower quality wins a tie.
std::optional<int> quality_of(const std::array<int, 64>& table) {
    int best = 0;
    long best_error = std::numeric_limits<long>::max();
    for (int q = 1; q <= 100; ++q) {
        const int scale = q < 50 ? 5000 / q : 200 - 2 * q;
        long error = 0;
        for (int i = 0; i < 64; ++i) {
            const int v = std::clamp((STD_LUMINANCE[std::size_t(i)] * scale + 50) / 100, 1, 255);
            error += std::labs(long(v) - table[std::size_t(i)]);
        }
        if (error < best_error) {
            best_error = error;
            best = q;
        }
    }
    if (best == 0) return std::nullopt;
    return best;
}

}  // namespace

bool is_single_jpeg(const QByteArray& jpeg) {
    if (jpeg.size() < 4 || u8(jpeg, 0) != 0xFF || u8(jpeg, 1) != 0xD8) return false;
    bool multi = false;
    walk_segments(jpeg, [&](int marker, qsizetype start, qsizetype length) {
        // An APP2 MPF segment marks a multi-picture file, and the walk stops at the first one.
        if (marker == 0xE2 && length >= 4 && jpeg.mid(start, 4) == QByteArray("MPF\0", 4))
            multi = true;
        return !multi;
    });
    return !multi;
}

bool is_progressive_jpeg(const QByteArray& jpeg) {
    bool progressive = false;
    walk_segments(jpeg, [&](int marker, qsizetype, qsizetype) {
        if (marker == 0xC2) progressive = true;
        return true;
    });
    return progressive;
}

int jpeg_orientation(const QByteArray& jpeg) {
    bool big_endian = false;
    const qsizetype at = orientation_offset(jpeg, big_endian);
    if (at < 0) return 1;
    const int v = big_endian ? (u8(jpeg, at) << 8) | u8(jpeg, at + 1)
                             : (u8(jpeg, at + 1) << 8) | u8(jpeg, at);
    return v >= 1 && v <= 8 ? v : 1;
}

bool set_jpeg_orientation(QByteArray& jpeg, int value) {
    bool big_endian = false;
    const qsizetype at = orientation_offset(jpeg, big_endian);
    if (at < 0) return false;
    // The SHORT sits in the value field's first two bytes. Value 1 is written as 00 01 big-endian
    // and as 01 00 little-endian, with the high byte always zero.
    jpeg[at] = char(big_endian ? 0 : value);
    jpeg[at + 1] = char(big_endian ? value : 0);
    return true;
}

QByteArray jpeg_icc_profile(const QByteArray& jpeg) {
    static const QByteArray TAG("ICC_PROFILE\0", 12);
    std::map<int, QByteArray> chunks;  // sequence number (from 1) -> payload
    int count = 0;
    walk_segments(jpeg, [&](int marker, qsizetype start, qsizetype length) {
        // Each chunk starts with a 14-byte header: the 12-byte tag, its sequence number and the
        // chunk total.
        if (marker != 0xE2 || length < 14 || jpeg.mid(start, 12) != TAG) return true;
        const int seq = u8(jpeg, start + 12);
        const int total = u8(jpeg, start + 13);
        // A sequence number out of range, or a total that disagrees with earlier chunks, makes the
        // whole profile unusable.
        if (seq < 1 || seq > total || (count != 0 && total != count)) {
            count = -1;
            return false;
        }
        count = total;
        chunks[seq] = jpeg.mid(start + 14, length - 14);
        return true;
    });
    // For example, chunks 1 and 3 of 3 leave two map entries, so no profile is returned. Otherwise
    // std::map yields the chunks in sequence order.
    if (count <= 0 || int(chunks.size()) != count) return {};
    QByteArray profile;
    for (const auto& [seq, payload] : chunks) profile += payload;
    return profile;
}

JpegSettings jpeg_settings(const QByteArray& jpeg) {
    JpegSettings settings;
    walk_segments(jpeg, [&](int marker, qsizetype start, qsizetype length) {
        if (marker == 0xDB) {
            qsizetype pos = start;
            while (pos < start + length) {
                // A DQT segment may hold several tables. Each begins with a byte whose high nibble
                // is the precision (0 for 8-bit entries) and whose low nibble is the table id.
                const int precision = u8(jpeg, pos) >> 4, id = u8(jpeg, pos) & 15;
                const qsizetype size = precision ? 128 : 64;
                if (pos + 1 + size > start + length) return false;
                // Only table 0 is compared with the IJG luminance table, after being reordered
                // from zigzag to natural order.
                if (id == 0) {
                    std::array<int, 64> table{};
                    for (int k = 0; k < 64; ++k) {
                        const int v =
                            precision ? (u8(jpeg, pos + 1 + 2 * k) << 8) | u8(jpeg, pos + 2 + 2 * k)
                                      : u8(jpeg, pos + 1 + k);
                        table[std::size_t(ZIGZAG_TO_NATURAL[std::size_t(k)])] = v;
                    }
                    settings.quality = quality_of(table);
                }
                pos += 1 + size;
            }
        } else if ((marker >= 0xC0 && marker <= 0xC3) || (marker >= 0xC5 && marker <= 0xC7) ||
                   (marker >= 0xC9 && marker <= 0xCB) || (marker >= 0xCD && marker <= 0xCF)) {
            // Frame header: a first component sampled more densely than another means
            // subsampled chroma.
            if (length < 6) return true;
            // The frame header holds the component count at offset 5. Each component then takes 3
            // bytes (id, sampling factors, table), so offset 7 holds the first component's
            // factors.
            const int components = u8(jpeg, start + 5);
            if (components >= 3 && length >= 6 + 3 * components) {
                const int luma = u8(jpeg, start + 7);
                for (int c = 1; c < components; ++c)
                    if (u8(jpeg, start + 7 + 3 * c) != luma) settings.subsampled = true;
            }
        }
        return true;
    });
    return settings;
}

std::optional<QByteArray> turn_jpeg_losslessly(const QByteArray& jpeg, Turn turn) {
    return transform_jpeg(jpeg, turn, std::nullopt, true);
}

std::optional<QByteArray> transform_jpeg(const QByteArray& jpeg, Turn turn,
                                         std::optional<QRect> crop, bool reset_orientation) {
    if (jpeg.isEmpty()) return std::nullopt;
    TjHandle handle(tjInitTransform());
    if (!handle) return std::nullopt;
    auto* source = reinterpret_cast<unsigned char*>(const_cast<char*>(jpeg.constData()));
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), source, static_cast<unsigned long>(jpeg.size()), &width,
                            &height, &subsampling, &colorspace) != 0)
        return std::nullopt;
    tjtransform transform{};
    // Turn's values are passed unchanged as TurboJPEG's operation codes.
    transform.op = static_cast<int>(turn);
    // With TJXOPT_PERFECT, TurboJPEG fails rather than trimming partial edge blocks or leaving
    // them unturned. A progressive source stays progressive.
    transform.options = TJXOPT_PERFECT | (is_progressive_jpeg(jpeg) ? TJXOPT_PROGRESSIVE : 0);
    if (crop) {
        transform.options |= TJXOPT_CROP;
        transform.r = tjregion{crop->x(), crop->y(), crop->width(), crop->height()};
    }
    unsigned char* out = nullptr;
    unsigned long out_size = 0;
    // With TJFLAG_STOPONWARNING, a libjpeg warning also fails the transform.
    const int status = tjTransform(handle.get(), source, static_cast<unsigned long>(jpeg.size()), 1,
                                   &out, &out_size, &transform, TJFLAG_STOPONWARNING);
    std::unique_ptr<unsigned char, TjBufferDeleter> owned(out);
    if (status != 0 || !out || out_size == 0) return std::nullopt;
    QByteArray result(reinterpret_cast<const char*>(out), qsizetype(out_size));
    // The orientation is patched in the copied bytes. A file without an EXIF orientation is
    // returned as it is.
    if (reset_orientation) set_jpeg_orientation(result, 1);
    return result;
}

}  // namespace orvane::viewer
