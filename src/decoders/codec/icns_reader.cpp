/*
 * Splits a macOS icon family into its entries by four-letter type, then tries the known types in
 * the order of KINDS. Packed RGB entries are unpacked here with their 8-bit mask, when it is
 * present and big enough, as alpha. PNG or JPEG 2000 entries go to frame_set_from_buffer. The
 * first entry that decodes is returned; if none does, the last LoadError text, or a default one,
 * is thrown.
 */
#include "decoders/codec/icns_reader.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "decoders/codec/byte_reader.h"
#include "decoders/codec/codec_errors.h"

namespace orvane::decoders {

namespace {

struct Kind {
    const char* type;
    std::uint32_t side;
    bool packed;       // RLE-packed RGB (else PNG / JPEG 2000 data)
    const char* mask;  // 8-bit mask entry of a packed type
};

// Table order is the order in which entries are tried; a packed type names the mask entry that
// supplies its alpha.
const Kind KINDS[] = {
    {"ic10", 1024, false, nullptr}, {"ic14", 1024, false, nullptr}, {"ic09", 512, false, nullptr},
    {"ic13", 512, false, nullptr},  {"ic08", 256, false, nullptr},  {"ic07", 128, false, nullptr},
    {"it32", 128, true, "t8mk"},    {"ic12", 128, false, nullptr},  {"icp6", 64, false, nullptr},
    {"ih32", 48, true, "h8mk"},     {"ic11", 64, false, nullptr},   {"icp5", 32, false, nullptr},
    {"il32", 32, true, "l8mk"},     {"icp4", 16, false, nullptr},   {"is32", 16, true, "s8mk"},
};

// Points into the input bytes without owning them, so it is only valid while those bytes live.
struct Span {
    const std::uint8_t* data;
    std::size_t size;
};

// The packed RGB of is32/il32/ih32/it32: each channel separately, runs of (n - 125) copies when
// the high bit is set, else n + 1 literal bytes.
std::vector<std::uint8_t> unpack_rgb(ByteReader& in, std::uint32_t side) {
    // A side of 16 gives 256 pixels and 768 output bytes, filled one channel at a time.
    const std::size_t pixels = std::size_t(side) * side;
    std::vector<std::uint8_t> rgb(pixels * 3);
    for (int channel = 0; channel < 3; ++channel) {
        std::size_t at = 0;
        while (at < pixels) {
            const std::uint8_t n = in.u8();
            if (n & 0x80) {
                // A count byte of 0x80 to 0xFF repeats the next byte 3 to 130 times: 0x80 gives 3
                // copies.
                const std::size_t count = std::size_t(n) - 125;
                const std::uint8_t value = in.u8();
                // A run that overshoots the channel's end is cut at pixels, and the next channel
                // starts with a fresh count byte.
                for (std::size_t i = 0; i < count && at < pixels; ++i, ++at)
                    rgb[at * 3 + channel] = value;
            } else {
                // A count byte of 0 to 127 is followed by 1 to 128 literal bytes.
                const std::size_t count = std::size_t(n) + 1;
                const std::uint8_t* src = in.take(count);
                for (std::size_t i = 0; i < count && at < pixels; ++i, ++at)
                    rgb[at * 3 + channel] = src[i];
            }
        }
    }
    return rgb;
}

FrameSet decode_packed(const Span& entry, const Span* mask, const Kind& kind) {
    ByteReader in(entry.data, entry.size, "ICNS");
    const std::size_t pixels = std::size_t(kind.side) * kind.side;
    // it32 data starts after four extra bytes, which are skipped before the size test and the
    // unpacking.
    if (std::strcmp(kind.type, "it32") == 0) in.skip(4);  // four zero bytes precede the data
    std::vector<std::uint8_t> rgb;
    // When exactly side × side × 3 bytes remain, they are taken as the RGB samples without any run
    // decoding.
    if (in.remaining() == pixels * 3) {  // some writers store the channels unpacked
        const std::uint8_t* p = in.take(pixels * 3);
        rgb.assign(p, p + pixels * 3);
    } else {
        rgb = unpack_rgb(in, kind.side);
    }
    FrameSet set;
    set.width = set.height = int(kind.side);
    // A mask entry shorter than side × side bytes, 256 for is32, is ignored and the frame stays
    // RGB.
    set.channels = (mask && mask->size >= pixels) ? 4 : 3;
    FrameSet::Frame frame;
    if (set.channels == 3) {
        frame.pixels = std::move(rgb);
    } else {
        frame.pixels.resize(pixels * 4);
        for (std::size_t i = 0; i < pixels; ++i) {
            std::memcpy(&frame.pixels[i * 4], &rgb[i * 3], 3);
            // Mask bytes become alpha one per pixel, in the same order as the RGB samples.
            frame.pixels[i * 4 + 3] = mask->data[i];
        }
    }
    set.frames.push_back(std::move(frame));
    return set;
}

FrameSet decode_embedded(const Span& entry) {
    try {
        return frame_set_from_buffer(entry.data, entry.size);
    } catch (const vips::VError& error) {
        // libvips errors become LoadError, so decode_icns can catch them and try the next type.
        throw LoadError(QStringLiteral("ICNS: %1").arg(codec_error_text(error)));
    }
}

}  // namespace

bool looks_like_icns(const QByteArray& head) {
    return head.startsWith("icns");
}

FrameSet decode_icns(const QByteArray& bytes) {
    ByteReader in(bytes, "ICNS");
    // in.fail is given the reason text; the ICNS tag given to the reader names the format.
    if (!looks_like_icns(bytes)) in.fail("assinatura ausente");
    in.skip(4);
    const std::uint32_t total = in.u32be();
    // A stated total larger than the data is clamped, so entries are read only from bytes that
    // exist.
    const std::size_t end = std::min<std::size_t>(total, in.size());
    std::map<std::string, Span> entries;
    // Each entry needs at least its 8-byte type and length header; a shorter tail is ignored.
    while (in.pos() + 8 <= end) {
        const std::size_t start = in.pos();
        const std::string type(reinterpret_cast<const char*>(in.take(4)), 4);
        const std::uint32_t length = in.u32be();
        // The length counts the 8-byte header, so below 8 or running past end fails the whole
        // file, not just this entry.
        if (length < 8 || length > end - start) in.fail("entrada inválida");
        // emplace keeps the first entry of a repeated type.
        entries.emplace(type, Span{in.data() + start + 8, length - 8});
        in.seek(start + length);
    }
    QString last_error = QStringLiteral("ICNS: nenhuma imagem conhecida");
    for (const Kind& kind : KINDS) {  // largest first
        const auto it = entries.find(kind.type);
        if (it == entries.end()) continue;
        try {
            if (!kind.packed) return decode_embedded(it->second);
            const auto mask = entries.find(kind.mask);
            return decode_packed(it->second, mask == entries.end() ? nullptr : &mask->second, kind);
        } catch (const LoadError& error) {
            last_error = error.text();
        }
    }
    throw LoadError(last_error);
}

}  // namespace orvane::decoders
