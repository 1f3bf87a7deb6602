/*
 * Expands S3TC block data into 8-bit RGBA. decode_dxt walks the 4 x 4 blocks in row order.
 * colour_block builds each block's 16 colours from two RGB565 endpoints and 2-bit indices, and for
 * DXT3 and DXT5 the alpha channel is then overwritten from the block's first 8 bytes.
 * dxt_data_size gives the byte count the input must hold.
 */
#include "decoders/codec/dxt_blocks.h"

#include <cstring>

namespace orvane::decoders {

namespace {

// Widens 5- and 6-bit channels to 0..255 with rounding: red 31 gives (31 * 527 + 23) >> 6 = 16360
// >> 6 = 255, and green 63 gives 16350 >> 6 = 255.
void rgb565(std::uint16_t v, std::uint8_t out[4]) {
    const unsigned r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    out[0] = std::uint8_t((r * 527 + 23) >> 6);
    out[1] = std::uint8_t((g * 259 + 33) >> 6);
    out[2] = std::uint8_t((b * 527 + 23) >> 6);
    out[3] = 255;
}

// The 16 colours of a colour block; four_colour forces the four-colour mode (DXT3/5).
void colour_block(const std::uint8_t* block, bool four_colour, bool transparent_black,
                  std::uint8_t pixels[16][4]) {
    const std::uint16_t c0 = std::uint16_t(block[0] | (block[1] << 8));
    const std::uint16_t c1 = std::uint16_t(block[2] | (block[3] << 8));
    std::uint8_t palette[4][4];
    rgb565(c0, palette[0]);
    rgb565(c1, palette[1]);
    // c0 > c1, or DXT3/5, gives two colours at thirds between the endpoints, so red 255 and 0 give
    // 170 and 85; otherwise there is one midpoint and a black fourth entry.
    if (four_colour || c0 > c1) {
        for (int c = 0; c < 3; ++c) {
            palette[2][c] = std::uint8_t((2 * palette[0][c] + palette[1][c]) / 3);
            palette[3][c] = std::uint8_t((palette[0][c] + 2 * palette[1][c]) / 3);
        }
        palette[2][3] = palette[3][3] = 255;
    } else {
        for (int c = 0; c < 3; ++c)
            palette[2][c] = std::uint8_t((palette[0][c] + palette[1][c]) / 2);
        palette[2][3] = 255;
        std::memset(palette[3], 0, 3);
        palette[3][3] = transparent_black ? 0 : 255;
    }
    // Two bits per pixel, with pixel 0 in the lowest bits, row by row within the block.
    const std::uint32_t bits = std::uint32_t(block[4]) | (std::uint32_t(block[5]) << 8) |
                               (std::uint32_t(block[6]) << 16) | (std::uint32_t(block[7]) << 24);
    for (int i = 0; i < 16; ++i) std::memcpy(pixels[i], palette[(bits >> (2 * i)) & 3], 4);
}

void dxt5_alpha(const std::uint8_t* block, std::uint8_t pixels[16][4]) {
    unsigned a[8];
    a[0] = block[0];
    a[1] = block[1];
    // a0 > a1 gives six interpolated levels (255 and 0 give 218 first); otherwise four, plus fixed
    // 0 and 255 at indices 6 and 7.
    if (a[0] > a[1]) {
        for (int i = 1; i < 7; ++i) a[i + 1] = ((7 - i) * a[0] + i * a[1]) / 7;
    } else {
        for (int i = 1; i < 5; ++i) a[i + 1] = ((5 - i) * a[0] + i * a[1]) / 5;
        a[6] = 0;
        a[7] = 255;
    }
    std::uint64_t bits = 0;
    // Sixteen 3-bit indices fill the 48 bits after the two endpoints.
    for (int i = 0; i < 6; ++i) bits |= std::uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) pixels[i][3] = std::uint8_t(a[(bits >> (3 * i)) & 7]);
}

}  // namespace

std::uint64_t dxt_data_size(DxtKind kind, std::uint32_t width, std::uint32_t height) {
    // Each side is rounded up to whole blocks, so a 6 x 6 DXT5 image needs 2 x 2 blocks of 16
    // bytes, 64 in all; 64-bit arithmetic keeps large sides from overflowing.
    const std::uint64_t blocks =
        ((std::uint64_t(width) + 3) / 4) * ((std::uint64_t(height) + 3) / 4);
    return blocks * (kind == DxtKind::Dxt1 || kind == DxtKind::Dxt1Alpha ? 8 : 16);
}

std::vector<std::uint8_t> decode_dxt(DxtKind kind, const std::uint8_t* data, std::uint32_t width,
                                     std::uint32_t height) {
    std::vector<std::uint8_t> out(std::size_t(width) * height * 4);
    const std::size_t block_bytes = (kind == DxtKind::Dxt1 || kind == DxtKind::Dxt1Alpha) ? 8 : 16;
    const std::uint8_t* block = data;
    for (std::uint32_t by = 0; by < height; by += 4) {
        for (std::uint32_t bx = 0; bx < width; bx += 4, block += block_bytes) {
            std::uint8_t pixels[16][4] = {};
            switch (kind) {
                case DxtKind::Dxt1:
                case DxtKind::Dxt1Alpha:
                    colour_block(block, false, kind == DxtKind::Dxt1Alpha, pixels);
                    break;
                case DxtKind::Dxt3:
                    // DXT3 and DXT5 put 8 alpha bytes first and the colour block after them.
                    colour_block(block + 8, true, false, pixels);
                    for (int i = 0; i < 16; ++i) {
                        // Sixteen 4-bit alphas, low nibble first; multiplying by 17 stretches 15
                        // to 255.
                        const unsigned nibble = (block[i / 2] >> (4 * (i % 2))) & 15;
                        pixels[i][3] = std::uint8_t(nibble * 17);
                    }
                    break;
                case DxtKind::Dxt5:
                    colour_block(block + 8, true, false, pixels);
                    dxt5_alpha(block, pixels);
                    break;
            }
            // Edge blocks are clipped to the image: with width 6, the second block of a row copies
            // only its first 2 columns.
            for (std::uint32_t y = 0; y < 4 && by + y < height; ++y)
                for (std::uint32_t x = 0; x < 4 && bx + x < width; ++x)
                    std::memcpy(out.data() + ((std::size_t(by + y) * width) + bx + x) * 4,
                                pixels[y * 4 + x], 4);
        }
    }
    return out;
}

}  // namespace orvane::decoders
