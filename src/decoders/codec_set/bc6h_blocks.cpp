/*
 * Decodes BC6H compressed textures into 16-bit half-float RGB samples. Each 16-byte block holds a
 * 4x4 tile. bc6h_block reads the mode number and finds it in MODES, then gathers the endpoint and
 * shape bits that the mode's runs scatter through the header. Next it sign-extends and adds the
 * deltas to the base endpoint, widens the endpoints to 16 bits, and for each texel reads an index
 * and blends its subset's two endpoints. decode_bc6h walks the blocks in row order and copies the
 * texels that fall inside the image. A mode not in the table yields an all-zero tile.
 */
#include "decoders/codec_set/bc6h_blocks.h"

#include <cstring>
#include <vector>

#include "decoders/codec_set/bptc_tables.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

// The fields of a block header: the four endpoints w, x (first subset) and y, z (second), each
// red, green and blue, and the shape number d.
enum Field : std::uint8_t { RW, GW, BW, RX, GX, BX, RY, GY, BY, RZ, GZ, BZ, D };

// Bits a..b of a field, written as field[a:b]: the block stores them from bit b towards bit a,
// so [9:0] is the usual order and [10:15] the reversed one.
struct Run {
    Field field;
    // Bits are read from b towards a. For example, {RW, 9, 0} fills RW bits 0 up to 9, while {RW,
    // 10, 15} fills bit 15 first, then down to bit 10.
    std::uint8_t a, b;
};

struct Mode {
    // Values 0 and 1 need only two bits. Any larger value has 2 or 3 in its low two bits, and the
    // next three block bits give bits 2 to 4; for example, 30 is low 2 plus 7 << 2.
    int value;          // the mode bits: 2 bits for the first two modes, 5 for the others
    int endpoint_bits;  // of w
    // Used as the sign-extension width of each delta channel; in untransformed modes it equals
    // endpoint_bits.
    int delta_bits[3];  // of x, y and z per channel (equal to endpoint_bits when not transformed)
    bool transformed;   // x, y and z are stored as differences from w
    bool two_subsets;
    // Each run ORs its bits into a field, so one field may be assembled from several runs spread
    // through the header.
    std::vector<Run> runs;  // after the mode bits, in block order
};

// The fourteen modes with the order of their header bits.
const Mode MODES[] = {
    {0, 10, {5, 5, 5}, true, true, {{GY, 4, 4}, {BY, 4, 4}, {BZ, 4, 4}, {RW, 9, 0}, {GW, 9, 0},
                                    {BW, 9, 0}, {RX, 4, 0}, {GZ, 4, 4}, {GY, 3, 0}, {GX, 4, 0},
                                    {BZ, 0, 0}, {GZ, 3, 0}, {BX, 4, 0}, {BZ, 1, 1}, {BY, 3, 0},
                                    {RY, 4, 0}, {BZ, 2, 2}, {RZ, 4, 0}, {BZ, 3, 3}, {D, 4, 0}}},
    {1, 7, {6, 6, 6}, true, true, {{GY, 5, 5}, {GZ, 4, 4}, {GZ, 5, 5}, {RW, 6, 0}, {BZ, 0, 0},
                                   {BZ, 1, 1}, {BY, 4, 4}, {GW, 6, 0}, {BY, 5, 5}, {BZ, 2, 2},
                                   {GY, 4, 4}, {BW, 6, 0}, {BZ, 3, 3}, {BZ, 5, 5}, {BZ, 4, 4},
                                   {RX, 5, 0}, {GY, 3, 0}, {GX, 5, 0}, {GZ, 3, 0}, {BX, 5, 0},
                                   {BY, 3, 0}, {RY, 5, 0}, {RZ, 5, 0}, {D, 4, 0}}},
    {2,
     11,
     {5, 4, 4},
     true,
     true,
     {{RW, 9, 0},
      {GW, 9, 0},
      {BW, 9, 0},
      {RX, 4, 0},
      {RW, 10, 10},
      {GY, 3, 0},
      {GX, 3, 0},
      {GW, 10, 10},
      {BZ, 0, 0},
      {GZ, 3, 0},
      {BX, 3, 0},
      {BW, 10, 10},
      {BZ, 1, 1},
      {BY, 3, 0},
      {RY, 4, 0},
      {BZ, 2, 2},
      {RZ, 4, 0},
      {BZ, 3, 3},
      {D, 4, 0}}},
    {6, 11, {4, 5, 4}, true, true, {{RW, 9, 0},   {GW, 9, 0}, {BW, 9, 0}, {RX, 3, 0},
                                    {RW, 10, 10}, {GZ, 4, 4}, {GY, 3, 0}, {GX, 4, 0},
                                    {GW, 10, 10}, {GZ, 3, 0}, {BX, 3, 0}, {BW, 10, 10},
                                    {BZ, 1, 1},   {BY, 3, 0}, {RY, 3, 0}, {BZ, 0, 0},
                                    {BZ, 2, 2},   {RZ, 3, 0}, {GY, 4, 4}, {BZ, 3, 3},
                                    {D, 4, 0}}},
    {10, 11, {4, 4, 5}, true, true, {{RW, 9, 0},   {GW, 9, 0}, {BW, 9, 0}, {RX, 3, 0},
                                     {RW, 10, 10}, {BY, 4, 4}, {GY, 3, 0}, {GX, 3, 0},
                                     {GW, 10, 10}, {BZ, 0, 0}, {GZ, 3, 0}, {BX, 4, 0},
                                     {BW, 10, 10}, {BY, 3, 0}, {RY, 3, 0}, {BZ, 1, 1},
                                     {BZ, 2, 2},   {RZ, 3, 0}, {BZ, 4, 4}, {BZ, 3, 3},
                                     {D, 4, 0}}},
    {14, 9, {5, 5, 5}, true, true, {{RW, 8, 0}, {BY, 4, 4}, {GW, 8, 0}, {GY, 4, 4}, {BW, 8, 0},
                                    {BZ, 4, 4}, {RX, 4, 0}, {GZ, 4, 4}, {GY, 3, 0}, {GX, 4, 0},
                                    {BZ, 0, 0}, {GZ, 3, 0}, {BX, 4, 0}, {BZ, 1, 1}, {BY, 3, 0},
                                    {RY, 4, 0}, {BZ, 2, 2}, {RZ, 4, 0}, {BZ, 3, 3}, {D, 4, 0}}},
    {18, 8, {6, 5, 5}, true, true, {{RW, 7, 0}, {GZ, 4, 4}, {BY, 4, 4}, {GW, 7, 0}, {BZ, 2, 2},
                                    {GY, 4, 4}, {BW, 7, 0}, {BZ, 3, 3}, {BZ, 4, 4}, {RX, 5, 0},
                                    {GY, 3, 0}, {GX, 4, 0}, {BZ, 0, 0}, {GZ, 3, 0}, {BX, 4, 0},
                                    {BZ, 1, 1}, {BY, 3, 0}, {RY, 5, 0}, {RZ, 5, 0}, {D, 4, 0}}},
    {22, 8, {5, 6, 5}, true, true, {{RW, 7, 0}, {BZ, 0, 0}, {BY, 4, 4}, {GW, 7, 0}, {GY, 5, 5},
                                    {GY, 4, 4}, {BW, 7, 0}, {GZ, 5, 5}, {BZ, 4, 4}, {RX, 4, 0},
                                    {GZ, 4, 4}, {GY, 3, 0}, {GX, 5, 0}, {GZ, 3, 0}, {BX, 4, 0},
                                    {BZ, 1, 1}, {BY, 3, 0}, {RY, 4, 0}, {BZ, 2, 2}, {RZ, 4, 0},
                                    {BZ, 3, 3}, {D, 4, 0}}},
    {26, 8, {5, 5, 6}, true, true, {{RW, 7, 0}, {BZ, 1, 1}, {BY, 4, 4}, {GW, 7, 0}, {BY, 5, 5},
                                    {GY, 4, 4}, {BW, 7, 0}, {BZ, 5, 5}, {BZ, 4, 4}, {RX, 4, 0},
                                    {GZ, 4, 4}, {GY, 3, 0}, {GX, 4, 0}, {BZ, 0, 0}, {GZ, 3, 0},
                                    {BX, 5, 0}, {BY, 3, 0}, {RY, 4, 0}, {BZ, 2, 2}, {RZ, 4, 0},
                                    {BZ, 3, 3}, {D, 4, 0}}},
    {30, 6, {6, 6, 6}, false, true, {{RW, 5, 0}, {GZ, 4, 4}, {BZ, 0, 0}, {BZ, 1, 1}, {BY, 4, 4},
                                     {GW, 5, 0}, {GY, 5, 5}, {BY, 5, 5}, {BZ, 2, 2}, {GY, 4, 4},
                                     {BW, 5, 0}, {GZ, 5, 5}, {BZ, 3, 3}, {BZ, 5, 5}, {BZ, 4, 4},
                                     {RX, 5, 0}, {GY, 3, 0}, {GX, 5, 0}, {GZ, 3, 0}, {BX, 5, 0},
                                     {BY, 3, 0}, {RY, 5, 0}, {RZ, 5, 0}, {D, 4, 0}}},
    {3,
     10,
     {10, 10, 10},
     false,
     false,
     {{RW, 9, 0}, {GW, 9, 0}, {BW, 9, 0}, {RX, 9, 0}, {GX, 9, 0}, {BX, 9, 0}}},
    {7,
     11,
     {9, 9, 9},
     true,
     false,
     {{RW, 9, 0},
      {GW, 9, 0},
      {BW, 9, 0},
      {RX, 8, 0},
      {RW, 10, 10},
      {GX, 8, 0},
      {GW, 10, 10},
      {BX, 8, 0},
      {BW, 10, 10}}},
    {11,
     12,
     {8, 8, 8},
     true,
     false,
     {{RW, 9, 0},
      {GW, 9, 0},
      {BW, 9, 0},
      {RX, 7, 0},
      {RW, 10, 11},
      {GX, 7, 0},
      {GW, 10, 11},
      {BX, 7, 0},
      {BW, 10, 11}}},
    {15,
     16,
     {4, 4, 4},
     true,
     false,
     {{RW, 9, 0},
      {GW, 9, 0},
      {BW, 9, 0},
      {RX, 3, 0},
      {RW, 10, 15},
      {GX, 3, 0},
      {GW, 10, 15},
      {BX, 3, 0},
      {BW, 10, 15}}},
};

// Shifts the top bit of the field into bit 31 and back with an arithmetic shift. For example,
// value 0x1F with 5 bits gives -1, and 0x0F gives 15.
int sign_extend(int value, int bits) {
    const int shift = 32 - bits;
    return int(std::uint32_t(value) << shift) >> shift;
}

// An endpoint of `bits` bits to the 16-bit range that the interpolation works in.
int unquantize(int value, int bits, bool is_signed) {
    // Unsigned case: 0 and the all-ones value map to the ends of the range, and everything else
    // scales with rounding. For example, 512 in 10 bits gives (33554432 + 32768) >> 10 = 32800.
    if (!is_signed) {
        if (bits >= 15 || value == 0) return value;
        if (value == (1 << bits) - 1) return 0xffff;
        return ((value << 16) + 0x8000) >> bits;
    }
    // Signed case: the magnitude is scaled to 15 bits and the sign restored. For example, -512 in
    // 11 bits gives -((16777216 + 16384) >> 10) = -16400; a magnitude of 1023 or more saturates at
    // 0x7fff.
    if (bits >= 16) return value;
    const bool negative = value < 0;
    const int magnitude = negative ? -value : value;
    int result;
    if (magnitude == 0)
        result = 0;
    else if (magnitude >= (1 << (bits - 1)) - 1)
        result = 0x7fff;
    else
        result = ((magnitude << 15) + 0x4000) >> (bits - 1);
    return negative ? -result : result;
}

// An interpolated value to the bits of a half float.
std::uint16_t to_half(int value, bool is_signed) {
    // Scales by 31/64 for unsigned and 31/32 for signed magnitudes. Either maximum becomes 31743
    // (0x7BFF), the largest finite half-float bit pattern, and negative values get the sign bit
    // 0x8000.
    if (!is_signed) return std::uint16_t((value * 31) >> 6);
    const int scaled = value < 0 ? -(((-value) * 31) >> 5) : (value * 31) >> 5;
    return std::uint16_t(scaled < 0 ? ((-scaled) | 0x8000) : scaled);
}

void bc6h_block(const std::uint8_t* p, bool is_signed, std::uint16_t out[16][3]) {
    bptc::Bits bits(p);
    // Two bits first; only values 2 and 3 continue with three more bits, making a five-bit mode
    // number.
    int value = bits.get(2);
    if (value >= 2) value |= bits.get(3) << 2;
    const Mode* mode = nullptr;
    // The mode values in MODES are all different, so at most one matches; numbers missing from the
    // table are reserved.
    for (const Mode& m : MODES)
        if (m.value == value) mode = &m;
    if (!mode) {  // reserved
        std::memset(out, 0, sizeof(std::uint16_t) * 16 * 3);
        return;
    }

    // Zeroed because every run ORs its bits in instead of assigning them.
    int e[4][3] = {};  // endpoints w, x, y, z; red, green, blue
    int shape = 0;
    for (const Run& run : mode->runs) {
        // Field numbers run three per endpoint, so field / 3 picks the endpoint and field % 3 the
        // channel; D goes to the shape number.
        int* target = run.field == D ? &shape : &e[run.field / 3][run.field % 3];
        const int step = run.a >= run.b ? 1 : -1;
        for (int bit = run.b;; bit += step) {
            *target |= bits.get(1) << bit;
            if (bit == run.a) break;
        }
    }

    // One-subset modes use only w and x.
    const int endpoints = mode->two_subsets ? 4 : 2;
    const int wbits = mode->endpoint_bits;
    // In signed blocks the base endpoint is sign-extended at its own full width.
    if (is_signed)
        for (int c = 0; c < 3; ++c) e[0][c] = sign_extend(e[0][c], wbits);
    // Deltas, and in signed untransformed modes the plain endpoints too, are sign-extended at
    // their per-channel width.
    if (mode->transformed || is_signed)
        for (int i = 1; i < endpoints; ++i)
            for (int c = 0; c < 3; ++c) e[i][c] = sign_extend(e[i][c], mode->delta_bits[c]);
    if (mode->transformed) {
        for (int i = 1; i < endpoints; ++i) {
            for (int c = 0; c < 3; ++c) {
                // The sum wraps within the endpoint width. For example, with 10 bits, 1020 + 10 =
                // 1030 masks to 6, while 1000 - 30 gives 970.
                e[i][c] = (e[i][c] + e[0][c]) & ((1 << wbits) - 1);
                if (is_signed) e[i][c] = sign_extend(e[i][c], wbits);
            }
        }
    }
    for (int i = 0; i < endpoints; ++i)
        for (int c = 0; c < 3; ++c) e[i][c] = unquantize(e[i][c], wbits, is_signed);

    for (int t = 0; t < 16; ++t) {
        int subset = 0, weight;
        if (mode->two_subsets) {
            // The shape's partition word holds two bits per texel, and the bits at 2t name texel
            // t's subset.
            subset = int((bptc::PARTITIONS2[shape] >> (2 * t)) & 3);
            // Texel 0 and the shape's anchor texel read an index one bit shorter, because BC6H
            // leaves out their top index bit as zero.
            const bool anchor = t == 0 || t == bptc::ANCHOR2[shape];
            weight = bptc::WEIGHTS3[bits.get(anchor ? 2 : 3)];
        } else {
            // With one subset, indices are 4 bits, except texel 0's, which is 3.
            weight = bptc::WEIGHTS4[bits.get(t == 0 ? 3 : 4)];
        }
        // Subset 0 blends w and x, and subset 1 blends y and z.
        const int* a = e[2 * subset];
        const int* b = e[2 * subset + 1];
        for (int c = 0; c < 3; ++c)
            out[t][c] = to_half((a[c] * (64 - weight) + b[c] * weight + 32) >> 6, is_signed);
    }
}

}  // namespace

SampleArray decode_bc6h(const std::uint8_t* data, std::size_t size, std::size_t width,
                        std::size_t height, bool is_signed) {
    // The output size is validated before the block count is trusted or anything is allocated.
    SampleArray::check_size(width, height, 3, SampleType::Float16);
    // Partial tiles round up; for example, width 10 needs 3 block columns.
    const std::size_t bw = (width + 3) / 4, bh = (height + 3) / 4;
    // Compared as a block count against size / 16, so the byte total is never multiplied out. For
    // example, a 10x6 image needs 3 x 2 blocks, so 96 bytes.
    if (bw * bh > size / 16) throw LoadError(QStringLiteral("textura: dados curtos"));
    SampleArray out({height, width, 3}, SampleType::Float16);
    std::uint16_t* dst = out.data<std::uint16_t>();
    std::uint16_t texels[16][3];
    for (std::size_t by = 0; by < bh; ++by) {
        for (std::size_t bx = 0; bx < bw; ++bx) {
            bc6h_block(data + (by * bw + bx) * 16, is_signed, texels);
            // Texels of edge tiles that fall beyond the image width or height are skipped.
            for (std::size_t ty = 0; ty < 4 && by * 4 + ty < height; ++ty) {
                for (std::size_t tx = 0; tx < 4 && bx * 4 + tx < width; ++tx) {
                    // Each texel lands at row by*4+ty and column bx*4+tx of the row-major RGB
                    // output.
                    std::memcpy(dst + ((by * 4 + ty) * width + bx * 4 + tx) * 3,
                                texels[ty * 4 + tx], sizeof texels[0]);
                }
            }
        }
    }
    return out;
}

}  // namespace orvane::decoders
