/*
 * Decodes KTX 1 and KTX2 textures into a SampleArray from the header fields and the first stored
 * image only. decode_ktx checks the signature and passes the bytes to decode_ktx1 or decode_ktx2.
 * Each reader maps its format code to a Layout through gl_compressed and gl_plain, or through
 * vk_layout. Block data then goes to decode_bcn, and plain samples are copied row by row through
 * plain_pixels. KTX2 data is first run through zlib or Zstandard when its supercompression field
 * asks for it, and every failure throws LoadError with a "KTX: " prefix.
 */
#include "decoders/codec_set/ktx_decoder.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include <zstd.h>

#include "decoders/codec/byte_reader.h"
#include "decoders/codec_set/bcn_blocks.h"
#include "decoders/codec_set/zlib_inflate.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

// The twelve-byte signatures that looks_like_ktx compares against; the two differ only in their
// version bytes.
constexpr char KTX1_ID[12] = {'\xab', 'K',    'T',  'X',  ' ',    '1',
                              '1',    '\xbb', '\r', '\n', '\x1a', '\n'};
constexpr char KTX2_ID[12] = {'\xab', 'K',    'T',  'X',  ' ',    '2',
                              '0',    '\xbb', '\r', '\n', '\x1a', '\n'};

// Adds the format prefix to every message and never returns, so code after a call is not reached.
[[noreturn]] void fail(const QString& what) {
    throw LoadError(QStringLiteral("KTX: ") + what);
}

// What one texel layout decodes to: either blocks or plain samples.
struct Layout {
    // When true only bcn matters; when false, type, channels and bgr describe the plain samples.
    bool compressed = false;
    BcnFormat bcn = BcnFormat::BC1;
    SampleType type = SampleType::UInt8;
    // Stays zero until a plain layout is chosen; plain_pixels uses it for the row width.
    std::size_t channels = 0;
    // Set for blue-first formats; plain_pixels then swaps the first and third channel of each
    // pixel.
    bool bgr = false;
};

// Maps a KTX 1 glInternalFormat of a block-compressed texture to its BCn variant and returns false
// for any other value. It marks out as compressed before the switch, but decode_ktx1 fails on
// false, so the flag left on an unknown value is never used.
bool gl_compressed(std::uint32_t internal, Layout& out) {
    out.compressed = true;
    switch (internal) {
        case 0x83f0:
        case 0x83f1:
        case 0x8c4c:
        case 0x8c4d:
            out.bcn = BcnFormat::BC1;
            return true;
        case 0x83f2:
        case 0x8c4e:
            out.bcn = BcnFormat::BC2;
            return true;
        case 0x83f3:
        case 0x8c4f:
            out.bcn = BcnFormat::BC3;
            return true;
        case 0x8dbb:
            out.bcn = BcnFormat::BC4U;
            return true;
        case 0x8dbc:
            out.bcn = BcnFormat::BC4S;
            return true;
        case 0x8dbd:
            out.bcn = BcnFormat::BC5U;
            return true;
        case 0x8dbe:
            out.bcn = BcnFormat::BC5S;
            return true;
        case 0x8e8c:
        case 0x8e8d:
            out.bcn = BcnFormat::BC7;
            return true;
        case 0x8e8e:
            out.bcn = BcnFormat::BC6HS;
            return true;
        case 0x8e8f:
            out.bcn = BcnFormat::BC6HU;
            return true;
        default:
            return false;
    }
}

// Maps a KTX 1 glType and glFormat pair to a sample type and channel count, and returns false
// unless both are known. Only BGR and BGRA set bgr, and nothing here clears it, so it relies on a
// fresh Layout.
bool gl_plain(std::uint32_t type, std::uint32_t format, Layout& out) {
    switch (type) {
        case 0x1401:
            out.type = SampleType::UInt8;
            break;  // GL_UNSIGNED_BYTE
        case 0x1403:
            out.type = SampleType::UInt16;
            break;  // GL_UNSIGNED_SHORT
        case 0x140b:
            out.type = SampleType::Float16;
            break;  // GL_HALF_FLOAT
        case 0x1406:
            out.type = SampleType::Float32;
            break;  // GL_FLOAT
        default:
            return false;
    }
    switch (format) {
        case 0x1903:
        case 0x1909:
        case 0x1906:
            out.channels = 1;
            return true;  // RED, LUMINANCE, ALPHA
        case 0x190a:
        case 0x8227:
            out.channels = 2;
            return true;  // LUMINANCE_ALPHA, RG
        case 0x1907:
            out.channels = 3;
            return true;  // RGB
        case 0x80e0:
            out.channels = 3;
            out.bgr = true;
            return true;  // BGR
        case 0x1908:
            out.channels = 4;
            return true;  // RGBA
        case 0x80e1:
            out.channels = 4;
            out.bgr = true;
            return true;  // BGRA
        default:
            return false;
    }
}

// Maps a KTX2 vkFormat to a Layout. Plain formats overwrite the whole Layout, while block formats
// set only the two compression fields. Several codes give the same result, so any distinction
// between them is not kept in the output.
bool vk_layout(std::uint32_t vk, Layout& out) {
    auto plain = [&](SampleType type, std::size_t channels, bool bgr = false) {
        out = Layout{false, BcnFormat::BC1, type, channels, bgr};
        return true;
    };
    auto blocks = [&](BcnFormat f) {
        out.compressed = true;
        out.bcn = f;
        return true;
    };
    switch (vk) {
        case 9:
        case 15:
            return plain(SampleType::UInt8, 1);
        case 16:
        case 22:
            return plain(SampleType::UInt8, 2);
        case 23:
        case 29:
            return plain(SampleType::UInt8, 3);
        case 30:
        case 36:
            return plain(SampleType::UInt8, 3, true);
        case 37:
        case 43:
            return plain(SampleType::UInt8, 4);
        case 44:
        case 50:
            return plain(SampleType::UInt8, 4, true);
        case 70:
            return plain(SampleType::UInt16, 1);
        case 77:
            return plain(SampleType::UInt16, 2);
        case 84:
            return plain(SampleType::UInt16, 3);
        case 91:
            return plain(SampleType::UInt16, 4);
        case 76:
            return plain(SampleType::Float16, 1);
        case 83:
            return plain(SampleType::Float16, 2);
        case 90:
            return plain(SampleType::Float16, 3);
        case 97:
            return plain(SampleType::Float16, 4);
        case 100:
            return plain(SampleType::Float32, 1);
        case 103:
            return plain(SampleType::Float32, 2);
        case 106:
            return plain(SampleType::Float32, 3);
        case 109:
            return plain(SampleType::Float32, 4);
        case 131:
        case 132:
        case 133:
        case 134:
            return blocks(BcnFormat::BC1);
        case 135:
        case 136:
            return blocks(BcnFormat::BC2);
        case 137:
        case 138:
            return blocks(BcnFormat::BC3);
        case 139:
            return blocks(BcnFormat::BC4U);
        case 140:
            return blocks(BcnFormat::BC4S);
        case 141:
            return blocks(BcnFormat::BC5U);
        case 142:
            return blocks(BcnFormat::BC5S);
        case 143:
            return blocks(BcnFormat::BC6HU);
        case 144:
            return blocks(BcnFormat::BC6HS);
        case 145:
        case 146:
            return blocks(BcnFormat::BC7);
        default:
            return false;
    }
}

// Rows of `row_bytes` bytes, `stride` apart (KTX 1 pads rows to four bytes).
SampleArray plain_pixels(const std::uint8_t* data, std::size_t size, std::size_t w, std::size_t h,
                         const Layout& l, std::size_t stride, bool swap_bytes) {
    // Rejects sizes the array cannot hold before any of the products below is formed.
    SampleArray::check_size(w, h, l.channels, l.type);
    const std::size_t elem = sample_size(l.type);
    const std::size_t row_bytes = w * l.channels * elem;
    // The last row needs no padding, so the data must hold stride*(h-1)+row_bytes bytes. For
    // example, w=3 with three one-byte channels, stride 12 and h=2 needs 12+9=21 bytes. A zero
    // height skips the check and copies nothing.
    if (h > 0 && (stride * (h - 1) + row_bytes > size)) fail(QStringLiteral("dados curtos"));
    SampleArray out =
        l.channels == 1 ? SampleArray({h, w}, l.type) : SampleArray({h, w, l.channels}, l.type);
    auto* dst = reinterpret_cast<std::uint8_t*>(out.bytes());
    // Copies into a tightly packed array, dropping the padding between rows.
    for (std::size_t y = 0; y < h; ++y)
        std::memcpy(dst + y * row_bytes, data + y * stride, row_bytes);
    // For a file of the other byte order each element's bytes are reversed in place; one-byte
    // samples need nothing.
    if (swap_bytes && elem > 1) {
        for (std::size_t i = 0; i < out.count(); ++i)
            std::reverse(dst + i * elem, dst + (i + 1) * elem);
    }
    // Swaps channel 0 with channel 2 byte by byte in each of the w*h pixels, so a BGRA pixel
    // becomes RGBA with alpha untouched.
    if (l.bgr) {
        for (std::size_t i = 0; i < w * h; ++i) {
            std::uint8_t* p = dst + i * l.channels * elem;
            for (std::size_t b = 0; b < elem; ++b) std::swap(p[b], p[2 * elem + b]);
        }
    }
    return out;
}

// Reads the fixed KTX 1 header after the signature and skips the key/value data. It then takes the
// first imageSize field and the bytes after it, which hold the first mip level; arrays, faces and
// further levels are ignored.
SampleArray decode_ktx1(const QByteArray& bytes) {
    ByteReader in(bytes, "KTX");
    in.skip(12);
    const std::uint32_t endian = in.u32le();
    // Reading the endianness field as little-endian gives 0x04030201 for a file in that order and
    // the reversed value otherwise; the reversed case sets swap for every later field and sample.
    const bool swap = endian == 0x01020304;
    if (!swap && endian != 0x04030201) fail(QStringLiteral("ordem de bytes inválida"));
    // Reads each following header field in the file's byte order.
    auto u32 = [&] { return swap ? in.u32be() : in.u32le(); };
    const std::uint32_t gl_type = u32();
    u32();  // type size
    const std::uint32_t gl_format = u32();
    const std::uint32_t internal = u32();
    u32();  // base internal format
    const std::size_t w = u32();
    // A height of zero is read as one row.
    const std::size_t h = std::max<std::uint32_t>(u32(), 1);
    const std::uint32_t depth = u32();
    u32();  // array elements
    u32();  // faces
    u32();  // mip levels
    const std::uint32_t kv = u32();
    // Depths 0 and 1 are both accepted as a 2D image.
    if (depth > 1) fail(QStringLiteral("texturas 3D não suportadas"));
    in.skip(kv);
    const std::size_t image_size = u32();
    // Checks imageSize against the bytes left before take is asked for them.
    if (image_size > in.remaining()) in.truncated();
    const std::uint8_t* data = in.take(image_size);

    Layout l;
    // A glType of zero marks block-compressed data, which is identified by glInternalFormat alone.
    if (gl_type == 0) {
        if (!gl_compressed(internal, l))
            fail(QStringLiteral("formato compactado %1 não suportado").arg(internal, 0, 16));
        return decode_bcn(data, image_size, w, h, l.bcn);
    }
    if (!gl_plain(gl_type, gl_format, l))
        fail(QStringLiteral("formato %1 não suportado").arg(gl_format, 0, 16));
    SampleArray::check_size(w, h, l.channels, l.type);
    const std::size_t row = w * l.channels * sample_size(l.type);
    // Rounds the row length up to a multiple of four to get the stride: a 9-byte row gives
    // (9+3)&~3 = 12.
    return plain_pixels(data, image_size, w, h, l, (row + 3) & ~std::size_t(3), swap);
}

// Reads the KTX2 header and the first entry of the level index, which gives the offset, stored
// length and uncompressed length of level 0; other levels, layers and faces are ignored.
SampleArray decode_ktx2(const QByteArray& bytes) {
    ByteReader in(bytes, "KTX");
    in.skip(12);
    const std::uint32_t vk = in.u32le();
    in.u32le();  // type size
    const std::size_t w = in.u32le();
    const std::size_t h = std::max<std::uint32_t>(in.u32le(), 1);
    const std::uint32_t depth = in.u32le();
    in.u32le();  // layers
    in.u32le();  // faces
    in.u32le();  // levels
    const std::uint32_t scheme = in.u32le();
    // Skips 32 bytes of offsets and lengths so the level index is read next.
    in.skip(4 * 4 + 8 * 2);  // data format descriptor, key/value data, supercompression data
    const std::uint64_t offset = std::uint64_t(in.u32le()) | (std::uint64_t(in.u32le()) << 32);
    const std::uint64_t length = std::uint64_t(in.u32le()) | (std::uint64_t(in.u32le()) << 32);
    const std::uint64_t plain_length =
        std::uint64_t(in.u32le()) | (std::uint64_t(in.u32le()) << 32);
    if (depth > 1) fail(QStringLiteral("texturas 3D não suportadas"));
    // offset is checked against the whole file first, then length against what lies after offset,
    // so the sum cannot overflow.
    if (offset > in.size() || length > in.size() - offset) in.truncated();
    // A vkFormat of zero is refused before vk_layout is consulted.
    if (vk == 0) fail(QStringLiteral("formato Basis não suportado"));

    Layout l;
    if (!vk_layout(vk, l)) fail(QStringLiteral("formato Vulkan %1 não suportado").arg(vk));
    const std::uint8_t* data = in.data() + offset;
    std::size_t size = std::size_t(length);
    std::vector<std::uint8_t> inflated;
    // Scheme 3 is inflated with zlib, passing the level's uncompressed length capped at
    // MAX_ARRAY_BYTES.
    if (scheme == 3) {
        inflated = inflate_zlib(
            data, size, std::size_t(std::min<std::uint64_t>(plain_length, MAX_ARRAY_BYTES)));
        data = inflated.data();
        size = inflated.size();
    } else if (scheme == 2) {
        // Zstandard needs the content size from the frame header. It is refused when unknown,
        // beyond MAX_ARRAY_BYTES, or more than 65536 times the compressed size, all before any
        // buffer is allocated.
        const unsigned long long plain_size = ZSTD_getFrameContentSize(data, size);
        if (plain_size == ZSTD_CONTENTSIZE_ERROR || plain_size == ZSTD_CONTENTSIZE_UNKNOWN ||
            plain_size > MAX_ARRAY_BYTES || plain_size > std::uint64_t(size) * 65536)
            fail(QStringLiteral("dados Zstandard inválidos"));
        inflated.resize(std::size_t(plain_size));
        const std::size_t got = ZSTD_decompress(inflated.data(), inflated.size(), data, size);
        if (ZSTD_isError(got)) fail(QStringLiteral("dados Zstandard danificados"));
        // Trims the buffer to the bytes actually produced; a short result is left to decode_bcn or
        // to the length check in plain_pixels.
        inflated.resize(got);
        data = inflated.data();
        size = inflated.size();
    } else if (scheme != 0) {
        fail(QStringLiteral("supercompressão %1 não suportada").arg(scheme));
    }
    if (l.compressed) return decode_bcn(data, size, w, h, l.bcn);
    SampleArray::check_size(w, h, l.channels, l.type);
    // KTX2 rows are packed, so the stride equals the row length. No byte swap is needed because
    // every KTX2 field is read little-endian.
    return plain_pixels(data, size, w, h, l, w * l.channels * sample_size(l.type), false);
}

}  // namespace

// Needs at least 12 bytes and an exact match with one of the signatures.
bool looks_like_ktx(const QByteArray& head) {
    return head.size() >= 12 && (std::memcmp(head.constData(), KTX1_ID, 12) == 0 ||
                                 std::memcmp(head.constData(), KTX2_ID, 12) == 0);
}

// Index 5 is the first byte where the two signatures differ. A '1' there selects the version 1
// reader, and anything else that passed the signature check is KTX2.
SampleArray decode_ktx(const QByteArray& bytes) {
    if (!looks_like_ktx(bytes)) fail(QStringLiteral("assinatura inválida"));
    return bytes[5] == '1' ? decode_ktx1(bytes) : decode_ktx2(bytes);
}

}  // namespace orvane::decoders
