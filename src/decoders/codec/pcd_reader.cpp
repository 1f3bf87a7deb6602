/*
 * Decodes the 768 x 512 base picture of a Photo CD image pack into one 8-bit RGB frame. The
 * signature is checked at the start of the second sector and two orientation bits are read from
 * the header. The luma and chroma rows from sector 96 go pixel by pixel through ycc_to_rgb into a
 * buffer. That buffer is either handed over as it is or turned a quarter into a new buffer.
 */
#include "decoders/codec/pcd_reader.h"

#include <algorithm>
#include <cmath>

#include "decoders/codec/byte_reader.h"

namespace orvane::decoders {

namespace {

constexpr std::size_t SECTOR = 2048;
constexpr std::size_t HEADER_AT = SECTOR;
constexpr std::size_t ORIENTATION_AT = HEADER_AT + 1538;
constexpr std::size_t BASE_AT = 96 * SECTOR;  // the Base (768 x 512) image
constexpr int BASE_WIDTH = 768, BASE_HEIGHT = 512;

std::uint8_t clamp_byte(double v) {
    // Rounds to the nearest integer, then clamps to 0..255; for example y = 200 with neutral
    // chroma gives 1.3584 * 200 = 271.68, which rounds to 272 and stores 255.
    return std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

// PhotoYCC to RGB (Kodak's luma scale and chroma offsets 156 and 137).
void ycc_to_rgb(std::uint8_t y, std::uint8_t c1, std::uint8_t c2, std::uint8_t* rgb) {
    const double l = 1.3584 * y;
    const double chroma1 = 2.2179 * (c1 - 156.0);
    const double chroma2 = 1.8215 * (c2 - 137.0);
    rgb[0] = clamp_byte(l + chroma2);
    rgb[1] = clamp_byte(l - 0.194 * chroma1 - 0.509 * chroma2);
    rgb[2] = clamp_byte(l + chroma1);
}

}  // namespace

bool looks_like_pcd(const QByteArray& head) {
    return head.size() >= qsizetype(HEADER_AT + 4) && head.mid(qsizetype(HEADER_AT), 4) == "PCD_";
}

FrameSet decode_pcd(const QByteArray& bytes) {
    ByteReader in(bytes, "PCD");
    if (!looks_like_pcd(bytes)) in.fail("assinatura ausente");
    in.seek(ORIENTATION_AT);
    // Only the low two bits count: 0 and 2 keep the stored layout, 1 and 3 turn it a quarter
    // below.
    const int orientation = in.u8() & 3;
    in.seek(BASE_AT);
    // Rows come in pairs: two luma rows, then one row of each chroma at half resolution.
    const std::size_t pair_bytes = BASE_WIDTH * 2 + BASE_WIDTH;
    // The whole base image is requested at once: 256 pairs of 2304 bytes, 589,824 bytes. The loop
    // below then indexes only within what take returned.
    const std::uint8_t* data = in.take(pair_bytes * (BASE_HEIGHT / 2));

    std::vector<std::uint8_t> rgb(std::size_t(BASE_WIDTH) * BASE_HEIGHT * 3);
    for (int pair = 0; pair < BASE_HEIGHT / 2; ++pair) {
        const std::uint8_t* luma = data + pair * pair_bytes;
        // Within a 2304-byte pair, c1 starts at 1536 and c2 at 1920, each 384 samples long. Every
        // chroma sample (x / 2) serves a 2 x 2 block of luma.
        const std::uint8_t* c1 = luma + 2 * BASE_WIDTH;
        const std::uint8_t* c2 = c1 + BASE_WIDTH / 2;
        for (int row = 0; row < 2; ++row)
            for (int x = 0; x < BASE_WIDTH; ++x)
                ycc_to_rgb(luma[row * BASE_WIDTH + x], c1[x / 2], c2[x / 2],
                           &rgb[(std::size_t(pair * 2 + row) * BASE_WIDTH + x) * 3]);
    }

    FrameSet set;
    set.channels = 3;
    FrameSet::Frame frame;
    if (orientation == 1 || orientation == 3) {  // stored on its side: turn a quarter
        set.width = BASE_HEIGHT;
        set.height = BASE_WIDTH;
        frame.pixels.resize(rgb.size());
        for (int y = 0; y < BASE_HEIGHT; ++y)
            for (int x = 0; x < BASE_WIDTH; ++x) {
                // 1: a quarter turn counter-clockwise; 3: clockwise.
                const int nx = orientation == 1 ? y : BASE_HEIGHT - 1 - y;
                const int ny = orientation == 1 ? BASE_WIDTH - 1 - x : x;
                std::copy_n(&rgb[(std::size_t(y) * BASE_WIDTH + x) * 3], 3,
                            &frame.pixels[(std::size_t(ny) * BASE_HEIGHT + nx) * 3]);
            }
    } else {
        set.width = BASE_WIDTH;
        set.height = BASE_HEIGHT;
        // Unturned pixels are moved into the frame, not copied.
        frame.pixels = std::move(rgb);
    }
    set.frames.push_back(std::move(frame));
    return set;
}

}  // namespace orvane::decoders
