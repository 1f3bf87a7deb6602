/*
 * Decodes a Microsoft Paint bitmap. The 32-byte header must XOR to zero over its sixteen
 * little-endian words; width and height sit at offset 4, and pixel data starts at byte 32. Version
 * 1 ("DanM") stores raw packed rows. Version 2 ("LinS") stores a table of per-row byte lengths
 * followed by the run-length rows in order. Both paths unpack through expand_row into one bilevel
 * grey frame of 0 and 255.
 */
#include "decoders/codec/msp_reader.h"

#include <cstring>

#include "decoders/codec/byte_reader.h"

namespace orvane::decoders {

namespace {

constexpr std::size_t HEADER_BYTES = 32;
// Paint drew on screens far smaller; this bounds what a forged header of empty rows can ask for.
constexpr std::uint16_t MAX_SIDE = 16384;

// Bits (most significant first, 1 = white) to grey bytes of 0 or 255.
void expand_row(const std::uint8_t* bits, std::uint32_t width, std::uint8_t* out) {
    // Pixel x sits in byte x / 8 at bit 7 - x % 8: for x = 10 that is bit 5 of byte 1.
    for (std::uint32_t x = 0; x < width; ++x) out[x] = (bits[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
}

}  // namespace

bool looks_like_msp(const QByteArray& head) {
    return head.startsWith("DanM") || head.startsWith("LinS");
}

FrameSet decode_msp(const QByteArray& bytes) {
    ByteReader in(bytes, "MSP");
    if (!looks_like_msp(bytes)) in.fail("assinatura ausente");
    const bool version2 = bytes.startsWith("LinS");
    std::uint16_t checksum = 0;
    // The stored checksum word is one of the sixteen, so a correct header XORs to zero.
    for (int i = 0; i < 16; ++i) checksum ^= in.u16le();
    if (checksum != 0) in.fail("soma de verificação inválida");
    in.seek(4);
    const std::uint16_t width = in.u16le();
    const std::uint16_t height = in.u16le();
    if (width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE)
        in.fail("tamanho inválido");
    const std::size_t row_bytes = (std::size_t(width) + 7) / 8;
    // The stored rows (version 1) or the row map (version 2) must be there before allocating.
    if (bytes.size() < qsizetype(HEADER_BYTES + (version2 ? 2 : row_bytes) * height))
        in.truncated();

    FrameSet set;
    set.width = width;
    set.height = height;
    set.channels = 1;
    set.bilevel = true;
    FrameSet::Frame frame;
    frame.pixels.resize(set.frame_bytes());
    std::vector<std::uint8_t> row(row_bytes);
    in.seek(HEADER_BYTES);
    if (!version2) {
        for (std::uint32_t y = 0; y < height; ++y)
            expand_row(in.take(row_bytes), width, frame.pixels.data() + std::size_t(y) * width);
    } else {
        // Version 2 follows the header with one 16-bit length per row; each row's packed bytes are
        // then taken from the data in turn.
        ByteReader map(in.take(std::size_t(height) * 2), std::size_t(height) * 2, "MSP");
        for (std::uint32_t y = 0; y < height; ++y) {
            const std::uint16_t length = map.u16le();
            std::memset(row.data(), 0xFF, row_bytes);  // an empty row is white
            ByteReader packed(in.take(length), length, "MSP");
            std::size_t x = 0;
            while (packed.remaining() > 0) {
                const std::uint8_t type = packed.u8();
                std::size_t count;
                // Type 0 starts a run: a count byte, then the byte to repeat. Any other type is a
                // literal of that many bytes. x never exceeds row_bytes, so row_bytes - x cannot
                // wrap, and a row that decodes short keeps its white tail.
                if (type == 0) {
                    count = packed.u8();
                    const std::uint8_t value = packed.u8();
                    if (count > row_bytes - x) packed.fail("linha longa demais");
                    std::memset(row.data() + x, value, count);
                } else {
                    count = type;
                    if (count > row_bytes - x) packed.fail("linha longa demais");
                    std::memcpy(row.data() + x, packed.take(count), count);
                }
                x += count;
            }
            expand_row(row.data(), width, frame.pixels.data() + std::size_t(y) * width);
        }
    }
    set.frames.push_back(std::move(frame));
    return set;
}

}  // namespace orvane::decoders
