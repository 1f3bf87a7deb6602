/*
 * Decodes the block-compressed formats BC1 to BC5 and BC7 into 8-bit samples and hands BC6H to
 * decode_bc6h. decode_bcn walks the blocks row by row and has a per-format routine fill 16 RGBA
 * texels, then copies the wanted channels of the texels that fall inside the image. For BC1 to
 * BC5, colour_block and channel_block are combined, each writing only its own channels into the
 * shared texel buffer. bc7_block reads a whole block through the shared bptc bit reader and
 * tables.
 */
#include "decoders/codec_set/bcn_blocks.h"

#include <algorithm>
#include <cstring>

#include "decoders/codec_set/bc6h_blocks.h"
#include "decoders/codec_set/bptc_tables.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

using bptc::ANCHOR2;
using bptc::Bits;
using bptc::PARTITIONS2;
using bptc::WEIGHTS2;
using bptc::WEIGHTS3;
using bptc::WEIGHTS4;

// Subset of each texel, two bits per texel (texel 0 lowest), for the 3-subset shapes.
constexpr std::uint32_t PARTITIONS3[64] = {
    0xaa685050, 0x6a5a5040, 0x5a5a4200, 0x5450a0a8, 0xa5a50000, 0xa0a05050, 0x5555a0a0, 0x5a5a5050,
    0xaa550000, 0xaa555500, 0xaaaa5500, 0x90909090, 0x94949494, 0xa4a4a4a4, 0xa9a59450, 0x2a0a4250,
    0xa5945040, 0x0a425054, 0xa5a5a500, 0x55a0a0a0, 0xa8a85454, 0x6a6a4040, 0xa4a45000, 0x1a1a0500,
    0x0050a4a4, 0xaaa59090, 0x14696914, 0x69691400, 0xa08585a0, 0xaa821414, 0x50a4a450, 0x6a5a0200,
    0xa9a58000, 0x5090a0a8, 0xa8a09050, 0x24242424, 0x00aa5500, 0x24924924, 0x24499224, 0x50a50a50,
    0x500aa550, 0xaaaa4444, 0x66660000, 0xa5a0a5a0, 0x50a050a0, 0x69286928, 0x44aaaa44, 0x66666600,
    0xaa444444, 0x54a854a8, 0x95809580, 0x96969600, 0xa85454a8, 0x80959580, 0xaa141414, 0x96960000,
    0xaaaa1414, 0xa05050a0, 0xa0a5a5a0, 0x96000000, 0x40804080, 0xa9a8a9a8, 0xaaaaaa44, 0x2a4a5254,
};
// Anchor texels of the second and third subsets of the 3-subset shapes.
constexpr std::uint8_t ANCHOR3[64][2] = {
    {3, 15},  {3, 8},   {15, 8}, {15, 3}, {8, 15}, {3, 15},  {15, 3}, {15, 8},  {8, 15}, {8, 15},
    {6, 15},  {6, 15},  {6, 15}, {5, 15}, {3, 15}, {3, 8},   {3, 15}, {3, 8},   {8, 15}, {15, 3},
    {3, 15},  {3, 8},   {6, 15}, {10, 8}, {5, 3},  {8, 15},  {8, 6},  {6, 10},  {8, 15}, {5, 15},
    {15, 10}, {15, 8},  {8, 15}, {15, 3}, {3, 15}, {5, 10},  {6, 10}, {10, 8},  {8, 9},  {15, 10},
    {15, 6},  {3, 15},  {15, 8}, {5, 15}, {15, 3}, {15, 6},  {15, 6}, {15, 8},  {3, 15}, {15, 3},
    {5, 15},  {5, 15},  {5, 15}, {8, 15}, {5, 15}, {10, 15}, {5, 15}, {10, 15}, {8, 15}, {13, 15},
    {15, 3},  {12, 15}, {3, 15}, {3, 8},
};

// Four 8-bit channels of one decoded texel in R, G, B, A order; decode_bcn copies only the first
// one, three or four of them.
struct Texel {
    std::uint8_t v[4];
};

// Assembles a little-endian 32-bit value byte by byte, so the result does not depend on the host's
// byte order.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// Expands a 5:6:5 colour to 8 bits per channel by repeating the top bits in the low bits, so the
// maximum maps to 255: red 31 gives 248 | 7 = 255, green 63 gives 252 | 3 = 255.
void rgb565(std::uint16_t c, int* rgb) {
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    rgb[0] = (r << 3) | (r >> 2);
    rgb[1] = (g << 2) | (g >> 4);
    rgb[2] = (b << 3) | (b >> 2);
}

// The colour half of BC1-BC3. BC1 alone has the three-colour mode with transparent black.
void colour_block(const std::uint8_t* p, Texel* out, bool bc1) {
    // The two endpoint colours are little-endian 16-bit words, and their numeric order, not their
    // colours, picks the block's mode below.
    const std::uint16_t c0 = std::uint16_t(p[0] | (p[1] << 8));
    const std::uint16_t c1 = std::uint16_t(p[2] | (p[3] << 8));
    int palette[4][4];
    rgb565(c0, palette[0]);
    rgb565(c1, palette[1]);
    palette[0][3] = palette[1][3] = palette[2][3] = palette[3][3] = 255;
    // With c0 > c1, or in BC2 and BC3, the two extra entries lie one and two thirds of the way
    // between the endpoints; otherwise the third entry is the midpoint and the fourth is black.
    // Endpoint reds 255 and 0 give 170 and 85 in the first case, 127 and 0 in the second.
    for (int k = 0; k < 3; ++k) {
        if (c0 > c1 || !bc1) {
            palette[2][k] = (2 * palette[0][k] + palette[1][k]) / 3;
            palette[3][k] = (palette[0][k] + 2 * palette[1][k]) / 3;
        } else {
            palette[2][k] = (palette[0][k] + palette[1][k]) / 2;
            palette[3][k] = 0;
        }
    }
    // Only BC1's three-colour mode makes the fourth entry transparent; elsewhere the palette alpha
    // stays 255, which BC2 and BC3 overwrite afterwards.
    if (bc1 && c0 <= c1) palette[3][3] = 0;
    // Bytes 4 to 7 hold one 2-bit palette index per texel, with texel 0 in the lowest bits and
    // texels in row order.
    const std::uint32_t indices = le32(p + 4);
    for (int i = 0; i < 16; ++i) {
        const int* c = palette[(indices >> (2 * i)) & 3];
        for (int k = 0; k < 4; ++k) out[i].v[k] = std::uint8_t(c[k]);
    }
}

// One BC4 channel (also BC3 alpha and the BC5 channels) into channel `ch` of the texels.
void channel_block(const std::uint8_t* p, Texel* out, int ch, bool is_signed) {
    // Unsigned endpoints use the raw bytes; signed ones are read as int8 and -128 is raised to
    // -127, making the range symmetric.
    int e0 = p[0], e1 = p[1];
    if (is_signed) {
        e0 = std::max<int>(std::int8_t(p[0]), -127);
        e1 = std::max<int>(std::int8_t(p[1]), -127);
    }
    int palette[8];
    palette[0] = e0;
    palette[1] = e1;
    // e0 > e1 gives six evenly spaced values between the endpoints; otherwise there are four, plus
    // the range's minimum and maximum as entries 6 and 7. With e0 = 0 and e1 = 70 the second case
    // gives 14, 28, 42, 56.
    if (e0 > e1) {
        for (int i = 1; i < 7; ++i) palette[i + 1] = ((7 - i) * e0 + i * e1) / 7;
    } else {
        for (int i = 1; i < 5; ++i) palette[i + 1] = ((5 - i) * e0 + i * e1) / 5;
        palette[6] = is_signed ? -127 : 0;
        palette[7] = is_signed ? 127 : 255;
    }
    // The remaining six bytes form a 48-bit little-endian field of sixteen 3-bit indices, with
    // texel 0 lowest.
    std::uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= std::uint64_t(p[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) {
        int v = palette[(bits >> (3 * i)) & 7];
        // Signed values in -127..127 are shifted and scaled into 0..255: -127 gives 0, 0 gives 127
        // (32385 / 254 truncated), 127 gives 255.
        if (is_signed) v = (v + 127) * 255 / 254;
        out[i].v[ch] = std::uint8_t(v);
    }
}

// Field widths of one BC7 mode, read from the block in order. endpoint_pbits means one extra low
// bit per endpoint; shared_pbits means one per subset, shared by its two endpoints. BC7_MODES is
// indexed by mode number.
struct Bc7Mode {
    int subsets, partition_bits, rotation_bits, selection_bits, colour_bits, alpha_bits;
    int endpoint_pbits, shared_pbits, index_bits, index2_bits;
};
constexpr Bc7Mode BC7_MODES[8] = {
    {3, 4, 0, 0, 4, 0, 1, 0, 3, 0}, {2, 6, 0, 0, 6, 0, 0, 1, 3, 0}, {3, 6, 0, 0, 5, 0, 0, 0, 2, 0},
    {2, 6, 0, 0, 7, 0, 1, 0, 2, 0}, {1, 0, 2, 1, 5, 6, 0, 0, 2, 3}, {1, 0, 2, 0, 7, 8, 0, 0, 2, 2},
    {1, 0, 0, 0, 7, 7, 1, 0, 4, 0}, {2, 6, 0, 0, 5, 5, 1, 0, 2, 0},
};

// Blends two 8-bit endpoints by the index's 0..64 weight, rounding to nearest: e0 = 0, e1 = 255
// and weight 21 give (5355 + 32) >> 6 = 84.
int interpolate(int e0, int e1, int index, int bits) {
    const int w = bits == 2 ? WEIGHTS2[index] : bits == 3 ? WEIGHTS3[index] : WEIGHTS4[index];
    return ((64 - w) * e0 + w * e1 + 32) >> 6;
}

void bc7_block(const std::uint8_t* p, Texel* out) {
    // The mode is the position of the lowest set bit of the first byte; a zero first byte leaves
    // mode at 8.
    int mode = 0;
    while (mode < 8 && !(p[0] & (1 << mode))) ++mode;
    if (mode == 8) {  // reserved: transparent black
        std::memset(out, 0, sizeof(Texel) * 16);
        return;
    }
    const Bc7Mode& m = BC7_MODES[mode];
    Bits bits(p);
    // Skips the mode's own mode + 1 bits, the set bit included, so that the reader sits at the
    // mode's fields, which must be read in this exact order.
    bits.get(mode + 1);
    const int partition = bits.get(m.partition_bits);
    const int rotation = bits.get(m.rotation_bits);
    const int selection = bits.get(m.selection_bits);

    const int endpoints = 2 * m.subsets;
    int e[6][4] = {};
    // Colour endpoints are stored channel by channel: all red values, then all green, then all
    // blue, then alpha. Modes without alpha give every endpoint alpha 255.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < endpoints; ++i) e[i][c] = bits.get(m.colour_bits);
    for (int i = 0; i < endpoints; ++i) e[i][3] = m.alpha_bits ? bits.get(m.alpha_bits) : 255;
    int cbits = m.colour_bits, abits = m.alpha_bits;
    // A p-bit becomes each endpoint's new lowest bit, widening colour, and alpha when stored, by
    // one bit before the expansion below.
    if (m.endpoint_pbits || m.shared_pbits) {
        int pbit[6];
        if (m.endpoint_pbits) {
            for (int i = 0; i < endpoints; ++i) pbit[i] = bits.get(1);
        } else {
            for (int s = 0; s < m.subsets; ++s) pbit[2 * s] = pbit[2 * s + 1] = bits.get(1);
        }
        for (int i = 0; i < endpoints; ++i) {
            for (int c = 0; c < 3; ++c) e[i][c] = (e[i][c] << 1) | pbit[i];
            if (m.alpha_bits) e[i][3] = (e[i][3] << 1) | pbit[i];
        }
        ++cbits;
        if (abits) ++abits;
    }
    // Widens every endpoint to 8 bits by repeating its top bits below it; with 5 bits, 31 gives
    // 248 | 7 = 255. An 8-bit alpha shifts by zero and by 8, so it keeps its value.
    for (int i = 0; i < endpoints; ++i) {
        for (int c = 0; c < 3; ++c)
            e[i][c] = (e[i][c] << (8 - cbits)) | (e[i][c] >> (2 * cbits - 8));
        if (abits) e[i][3] = (e[i][3] << (8 - abits)) | (e[i][3] >> (2 * abits - 8));
    }

    // Looks up a texel's subset in the 2- or 3-subset shape table; single-subset modes put every
    // texel in subset 0.
    auto subset_of = [&](int texel) {
        if (m.subsets == 2) return int((PARTITIONS2[partition] >> (2 * texel)) & 3);
        if (m.subsets == 3) return int((PARTITIONS3[partition] >> (2 * texel)) & 3);
        return 0;
    };
    // Texel 0 anchors the first subset and the tables give the others; an anchor's index is stored
    // with one bit less.
    auto is_anchor = [&](int texel) {
        if (texel == 0) return true;
        if (m.subsets == 2) return texel == ANCHOR2[partition];
        if (m.subsets == 3) return texel == ANCHOR3[partition][0] || texel == ANCHOR3[partition][1];
        return false;
    };
    int index1[16], index2[16] = {};
    for (int i = 0; i < 16; ++i)
        index1[i] = bits.get(is_anchor(i) ? m.index_bits - 1 : m.index_bits);
    // The modes with a second index set are single-subset, so only texel 0 has the shortened index
    // there.
    if (m.index2_bits)
        for (int i = 0; i < 16; ++i)
            index2[i] = bits.get(i == 0 ? m.index2_bits - 1 : m.index2_bits);

    for (int i = 0; i < 16; ++i) {
        const int s = subset_of(i);
        const int* a = e[2 * s];
        const int* b = e[2 * s + 1];
        int colour_index = index1[i], colour_bits = m.index_bits;
        int alpha_index = index1[i], alpha_bits = m.index_bits;
        // In modes with two index sets, selection decides which set drives colour and which drives
        // alpha; otherwise one set drives both.
        if (m.index2_bits) {
            if (selection) {
                colour_index = index2[i];
                colour_bits = m.index2_bits;
            } else {
                alpha_index = index2[i];
                alpha_bits = m.index2_bits;
            }
        }
        int px[4];
        for (int c = 0; c < 3; ++c) px[c] = interpolate(a[c], b[c], colour_index, colour_bits);
        px[3] = interpolate(a[3], b[3], alpha_index, alpha_bits);
        // A nonzero rotation swaps alpha with red, green or blue (rotation 1, 2 or 3) after
        // interpolation.
        if (rotation) std::swap(px[3], px[rotation - 1]);
        for (int c = 0; c < 4; ++c) out[i].v[c] = std::uint8_t(px[c]);
    }
}

}  // namespace

// BC1 and BC4 blocks take 8 bytes; all the others, BC6H included, take 16.
std::size_t bcn_block_bytes(BcnFormat format) {
    return (format == BcnFormat::BC1 || format == BcnFormat::BC4U || format == BcnFormat::BC4S)
               ? 8
               : 16;
}

SampleArray decode_bcn(const std::uint8_t* data, std::size_t size, std::size_t width,
                       std::size_t height, BcnFormat format) {
    // BC6H yields half floats, so it leaves before the 8-bit path below.
    if (format == BcnFormat::BC6HU || format == BcnFormat::BC6HS)
        return decode_bc6h(data, size, width, height, format == BcnFormat::BC6HS);
    const bool grey = format == BcnFormat::BC4U || format == BcnFormat::BC4S;
    const bool two = format == BcnFormat::BC5U || format == BcnFormat::BC5S;
    // BC5 fills red and green and leaves blue at zero, giving three channels.
    const std::size_t channels = grey ? 1 : two ? 3 : 4;
    SampleArray::check_size(width, height, channels, SampleType::UInt8);
    // Partial blocks at the right and bottom edges are stored whole, so a width of 10 needs 3
    // block columns.
    const std::size_t bw = (width + 3) / 4, bh = (height + 3) / 4;
    const std::size_t block = bcn_block_bytes(format);
    // Comparing the block count with size / block avoids multiplying by the block size, which
    // could overflow.
    if (bw * bh > size / block) throw LoadError(QStringLiteral("textura: dados curtos"));
    SampleArray out = grey ? SampleArray({height, width}, SampleType::UInt8)
                           : SampleArray({height, width, channels}, SampleType::UInt8);
    std::uint8_t* dst = out.data<std::uint8_t>();
    Texel texels[16];
    for (std::size_t by = 0; by < bh; ++by) {
        for (std::size_t bx = 0; bx < bw; ++bx) {
            const std::uint8_t* p = data + (by * bw + bx) * block;
            // Clears the texels because BC4 and BC5 write only one or two channels, and the rest
            // must be zero, not the previous block's values.
            std::memset(texels, 0, sizeof texels);
            switch (format) {
                case BcnFormat::BC1:
                    colour_block(p, texels, true);
                    break;
                case BcnFormat::BC2:
                    colour_block(p + 8, texels, false);
                    for (int i = 0; i < 16; ++i) {
                        // BC2 alpha is 4 bits per texel, two texels per byte with the even texel
                        // in the low nibble; multiplying by 17 maps 15 to 255.
                        const int a = (p[i / 2] >> (4 * (i % 2))) & 15;
                        texels[i].v[3] = std::uint8_t(a * 17);
                    }
                    break;
                case BcnFormat::BC3:
                    colour_block(p + 8, texels, false);
                    // BC3, like BC2, stores alpha in the block's first 8 bytes and colour in the
                    // last 8.
                    channel_block(p, texels, 3, false);
                    break;
                case BcnFormat::BC4U:
                    channel_block(p, texels, 0, false);
                    break;
                case BcnFormat::BC4S:
                    channel_block(p, texels, 0, true);
                    break;
                case BcnFormat::BC5U:
                    channel_block(p, texels, 0, false);
                    channel_block(p + 8, texels, 1, false);
                    break;
                case BcnFormat::BC5S:
                    channel_block(p, texels, 0, true);
                    channel_block(p + 8, texels, 1, true);
                    break;
                case BcnFormat::BC7:
                    bc7_block(p, texels);
                    break;
                case BcnFormat::BC6HU:
                case BcnFormat::BC6HS:
                    break;  // decoded above
            }
            // The breaks drop the rows and columns of edge blocks that lie beyond height or width.
            for (std::size_t ty = 0; ty < 4; ++ty) {
                const std::size_t y = by * 4 + ty;
                if (y >= height) break;
                for (std::size_t tx = 0; tx < 4; ++tx) {
                    const std::size_t x = bx * 4 + tx;
                    if (x >= width) break;
                    std::memcpy(dst + (y * width + x) * channels, texels[ty * 4 + tx].v, channels);
                }
            }
        }
    }
    return out;
}

}  // namespace orvane::decoders
