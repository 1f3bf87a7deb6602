/*
 * Decodes the first image of a DirectDraw Surface file. decode_dds reads the fixed header field by
 * field, then chooses a path from the pixel format. With the FourCC flag set, a DX10 extended
 * header or a FourCC code leads to block decoding through decode_bcn or to a plain copy through
 * read_plain. Otherwise read_masked unpacks each pixel with the header's bit masks. The lookup
 * functions only translate codes into BcnFormat or Plain, returning false for unknown codes so
 * that decode_dds tries the next table or fails.
 */
#include "decoders/codec_set/dds_decoder.h"

#include <bit>
#include <cstring>

#include "decoders/codec/byte_reader.h"
#include "decoders/codec_set/bcn_blocks.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

// Bits of the pixel-format flags word tested in read_masked and decode_dds.
constexpr std::uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr std::uint32_t DDPF_ALPHA = 0x2;
constexpr std::uint32_t DDPF_FOURCC = 0x4;
constexpr std::uint32_t DDPF_RGB = 0x40;
constexpr std::uint32_t DDPF_LUMINANCE = 0x20000;

// Packs four characters as the file stores them, the first in the lowest byte, so the result
// equals a code read with u32le.
constexpr std::uint32_t fourcc(const char (&s)[5]) {
    return std::uint32_t(std::uint8_t(s[0])) | (std::uint32_t(std::uint8_t(s[1])) << 8) |
           (std::uint32_t(std::uint8_t(s[2])) << 16) | (std::uint32_t(std::uint8_t(s[3])) << 24);
}

// Every DDS error goes through here and gets the "DDS: " prefix.
[[noreturn]] void fail(const QString& what) {
    throw LoadError(QStringLiteral("DDS: ") + what);
}

// A plain layout: `channels` samples of one type per pixel, in the file's channel order.
struct Plain {
    SampleType type;
    std::size_t channels;
    // When set, bytes 0 and 2 of each 4-byte pixel are swapped after copying; only the 8-bit
    // four-channel layout sets it.
    bool bgr = false;
};

bool bcn_from_fourcc(std::uint32_t code, BcnFormat& out) {
    if (code == fourcc("DXT1"))
        out = BcnFormat::BC1;
    else if (code == fourcc("DXT2") || code == fourcc("DXT3"))
        out = BcnFormat::BC2;
    else if (code == fourcc("DXT4") || code == fourcc("DXT5"))
        out = BcnFormat::BC3;
    else if (code == fourcc("ATI1") || code == fourcc("BC4U"))
        out = BcnFormat::BC4U;
    else if (code == fourcc("BC4S"))
        out = BcnFormat::BC4S;
    else if (code == fourcc("ATI2") || code == fourcc("BC5U"))
        out = BcnFormat::BC5U;
    else if (code == fourcc("BC5S"))
        out = BcnFormat::BC5S;
    else
        return false;
    return true;
}

// Numeric codes in the FourCC field that name uncompressed layouts instead of four characters.
bool plain_from_d3d(std::uint32_t code, Plain& out) {
    switch (code) {
        case 36:
            out = {SampleType::UInt16, 4};
            return true;  // A16B16G16R16
        case 111:
            out = {SampleType::Float16, 1};
            return true;  // R16F
        case 113:
            out = {SampleType::Float16, 4};
            return true;  // A16B16G16R16F
        case 114:
            out = {SampleType::Float32, 1};
            return true;  // R32F
        case 116:
            out = {SampleType::Float32, 4};
            return true;  // A32B32G32R32F
        default:
            return false;
    }
}

bool bcn_from_dxgi(std::uint32_t format, BcnFormat& out) {
    switch (format) {
        case 70:
        case 71:
        case 72:
            out = BcnFormat::BC1;
            return true;
        case 73:
        case 74:
        case 75:
            out = BcnFormat::BC2;
            return true;
        case 76:
        case 77:
        case 78:
            out = BcnFormat::BC3;
            return true;
        case 79:
        case 80:
            out = BcnFormat::BC4U;
            return true;
        case 81:
            out = BcnFormat::BC4S;
            return true;
        case 82:
        case 83:
            out = BcnFormat::BC5U;
            return true;
        case 84:
            out = BcnFormat::BC5S;
            return true;
        case 94:
        case 95:
            out = BcnFormat::BC6HU;
            return true;
        case 96:
            out = BcnFormat::BC6HS;
            return true;
        case 97:
        case 98:
        case 99:
            out = BcnFormat::BC7;
            return true;
        default:
            return false;
    }
}

bool plain_from_dxgi(std::uint32_t format, Plain& out) {
    switch (format) {
        case 2:
            out = {SampleType::Float32, 4};
            return true;  // R32G32B32A32_FLOAT
        case 6:
            out = {SampleType::Float32, 3};
            return true;  // R32G32B32_FLOAT
        case 10:
            out = {SampleType::Float16, 4};
            return true;  // R16G16B16A16_FLOAT
        case 11:
            out = {SampleType::UInt16, 4};
            return true;  // R16G16B16A16_UNORM
        case 28:
        case 29:
            out = {SampleType::UInt8, 4};
            return true;  // R8G8B8A8
        case 41:
            out = {SampleType::Float32, 1};
            return true;  // R32_FLOAT
        case 54:
            out = {SampleType::Float16, 1};
            return true;  // R16_FLOAT
        case 56:
            out = {SampleType::UInt16, 1};
            return true;  // R16_UNORM
        case 61:
            out = {SampleType::UInt8, 1};
            return true;  // R8_UNORM
        case 65:
            out = {SampleType::UInt8, 1};
            return true;  // A8_UNORM
        case 87:
        case 91:
            out = {SampleType::UInt8, 4, true};
            return true;  // B8G8R8A8
        default:
            return false;
    }
}

SampleArray read_plain(ByteReader& in, std::size_t w, std::size_t h, const Plain& p) {
    SampleArray::check_size(w, h, p.channels, p.type);
    // The whole image must be present, with samples in the file's order.
    const std::size_t bytes = w * h * p.channels * sample_size(p.type);
    if (bytes > in.remaining()) fail(QStringLiteral("dados curtos"));
    SampleArray out =
        p.channels == 1 ? SampleArray({h, w}, p.type) : SampleArray({h, w, p.channels}, p.type);
    // The file's sample order matches the array's row-major h x w x c layout, so one copy
    // suffices.
    std::memcpy(out.bytes(), in.take(bytes), bytes);
    if (p.bgr) {
        std::uint8_t* d = out.data<std::uint8_t>();
        for (std::size_t i = 0; i < w * h; ++i) std::swap(d[4 * i], d[4 * i + 2]);
    }
    return out;
}

// Extracts the field under `mask` and scales it to 0..255.
std::uint8_t field(std::uint32_t pixel, std::uint32_t mask) {
    // A zero mask gives 0 instead of a division by zero below.
    if (mask == 0) return 0;
    // The field's position is the mask's lowest set bit and its width is the number of set bits.
    // With mask 0xf800 (5 bits at 11), a value of 16 gives (16 * 255 + 15) / 31 = 132.
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const std::uint64_t max = (std::uint64_t(1) << bits) - 1;
    const std::uint64_t v = (pixel & mask) >> shift;
    return std::uint8_t((v * 255 + max / 2) / max);
}

SampleArray read_masked(ByteReader& in, std::size_t w, std::size_t h, std::uint32_t flags,
                        std::uint32_t bit_count, const std::uint32_t masks[4]) {
    if (bit_count != 8 && bit_count != 16 && bit_count != 24 && bit_count != 32)
        fail(QStringLiteral("profundidade de %1 bits não suportada").arg(bit_count));
    const bool luminance = (flags & DDPF_LUMINANCE) != 0;
    // Alpha-only needs the alpha flag without RGB or luminance; alpha counts only when its flag is
    // set and its mask is nonzero.
    const bool alpha_only = (flags & DDPF_ALPHA) != 0 && !(flags & (DDPF_RGB | DDPF_LUMINANCE));
    const bool has_alpha = (flags & DDPF_ALPHAPIXELS) != 0 && masks[3] != 0;
    // Alpha-only gives one channel, luminance one or two, RGB three or four.
    const std::size_t channels = alpha_only  ? 1
                                 : luminance ? (has_alpha ? 2 : 1)
                                             : (has_alpha ? 4 : 3);
    SampleArray::check_size(w, h, channels, SampleType::UInt8);
    const std::size_t step = bit_count / 8;
    // Dividing the remaining bytes by the pixel size avoids the overflow that w * h * step could
    // cause.
    if (w * h > in.remaining() / step) fail(QStringLiteral("dados curtos"));
    const std::uint8_t* src = in.take(w * h * step);
    SampleArray out = channels == 1 ? SampleArray({h, w}, SampleType::UInt8)
                                    : SampleArray({h, w, channels}, SampleType::UInt8);
    std::uint8_t* d = out.data<std::uint8_t>();
    for (std::size_t i = 0; i < w * h; ++i, src += step) {
        std::uint32_t px = 0;
        // Each pixel's step bytes form a little-endian word to which the masks are applied.
        for (std::size_t b = 0; b < step; ++b) px |= std::uint32_t(src[b]) << (8 * b);
        // An alpha-only surface with a zero alpha mask takes the pixel's low byte.
        if (alpha_only) {
            *d++ = field(px, masks[3] ? masks[3] : 0xff);
        } else if (luminance) {
            *d++ = field(px, masks[0]);
            if (has_alpha) *d++ = field(px, masks[3]);
        } else {
            for (int c = 0; c < 3; ++c) *d++ = field(px, masks[c]);
            if (has_alpha) *d++ = field(px, masks[3]);
        }
    }
    return out;
}

}  // namespace

SampleArray decode_dds(const QByteArray& bytes) {
    ByteReader in(bytes, "DDS");
    // The file must open with the signature "DDS " and a header whose size field reads 124; the
    // fields then follow in a fixed order, and unused ones are skipped.
    if (in.remaining() < 4 || std::memcmp(in.take(4), "DDS ", 4) != 0)
        fail(QStringLiteral("assinatura inválida"));
    if (in.u32le() != 124) fail(QStringLiteral("cabeçalho inválido"));
    in.skip(4);  // flags
    const std::size_t height = in.u32le();
    const std::size_t width = in.u32le();
    // Depth and mip count are skipped because only the data at the start, the first level, is
    // decoded.
    in.skip(4 + 4 + 4 + 44);  // pitch, depth, mip count, reserved
    in.skip(4);               // pixel format size
    const std::uint32_t pf_flags = in.u32le();
    const std::uint32_t code = in.u32le();
    const std::uint32_t bit_count = in.u32le();
    std::uint32_t masks[4];
    for (auto& m : masks) m = in.u32le();
    // The reader now stands at the end of the 124-byte header, where either the pixel data or the
    // DX10 extended header begins.
    in.skip(20);  // caps and reserved
    if (width == 0 || height == 0) fail(QStringLiteral("tamanho inválido"));

    BcnFormat bcn;
    Plain plain;
    if (pf_flags & DDPF_FOURCC) {
        if (code == fourcc("DX10")) {
            const std::uint32_t dxgi = in.u32le();
            // Skips the 16 bytes that follow the DXGI format in the extended header.
            in.skip(16);
            if (bcn_from_dxgi(dxgi, bcn)) {
                // Blocks get all remaining bytes, but decode_bcn uses only the leading blocks of
                // the first level and ignores anything after them.
                const std::size_t left = in.remaining();
                return decode_bcn(in.take(left), left, width, height, bcn);
            }
            if (plain_from_dxgi(dxgi, plain)) return read_plain(in, width, height, plain);
            fail(QStringLiteral("formato DXGI %1 não suportado").arg(dxgi));
        }
        if (bcn_from_fourcc(code, bcn)) {
            const std::size_t left = in.remaining();
            return decode_bcn(in.take(left), left, width, height, bcn);
        }
        if (plain_from_d3d(code, plain)) return read_plain(in, width, height, plain);
        // Unknown codes are reported as eight hex digits.
        fail(QStringLiteral("compressão %1 não suportada").arg(code, 8, 16, QLatin1Char('0')));
    }
    // Without the FourCC flag, the layout is given by the bit count and the masks.
    return read_masked(in, width, height, pf_flags, bit_count, masks);
}

}  // namespace orvane::decoders
