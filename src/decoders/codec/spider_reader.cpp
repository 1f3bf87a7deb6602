/*
 * Recognises and decodes single 2-D SPIDER images. The first 27 header values are read as floats
 * in both byte orders, and the order whose values pass header_length's consistency test is kept.
 * The image following the header is rewritten as native-order 32-bit floats in one channel.
 */
#include "decoders/codec/spider_reader.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "decoders/codec/byte_reader.h"

namespace orvane::decoders {

namespace {

constexpr int HEADER_FLOATS = 27;

float load_float(const std::uint8_t* p, bool big_endian) {
    const std::uint32_t bits = big_endian ? load_u32be(p) : load_u32le(p);
    // The loaded 32-bit pattern is reinterpreted as a float, not converted numerically.
    return std::bit_cast<float>(bits);
}

bool is_integer(float v) {
    // The bound keeps later int conversions of these values in range.
    return std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e9f;
}

// Header length in bytes when the first 27 values form a SPIDER header in this byte order, else 0.
std::uint64_t header_length(const std::uint8_t* p, bool big_endian) {
    // Indexed from 1 so that h[i] is the i-th header value; h[0] is unused.
    float h[HEADER_FLOATS + 1];
    for (int i = 1; i <= HEADER_FLOATS; ++i) h[i] = load_float(p + 4 * (i - 1), big_endian);
    for (int i : {1, 2, 5, 12, 13, 22, 23})
        if (!is_integer(h[i])) return 0;
    const int iform = int(h[5]);
    if (iform != 1 && iform != 3 && iform != -11 && iform != -12 && iform != -21 && iform != -22)
        return 0;
    const double labrec = h[13], labbyt = h[22], lenbyt = h[23];
    // The header length must equal records times record length. For example, labrec 2 and lenbyt
    // 1024 need labbyt 2048, and the pixels then start at byte 2048.
    if (labbyt <= 0 || labbyt != labrec * lenbyt) return 0;
    return std::uint64_t(labbyt);
}

}  // namespace

bool looks_like_spider(const QByteArray& head) {
    if (head.size() < HEADER_FLOATS * 4) return false;
    const auto* p = reinterpret_cast<const std::uint8_t*>(head.constData());
    // Either byte order may hold a valid header, so both are tried.
    return header_length(p, true) != 0 || header_length(p, false) != 0;
}

FrameSet decode_spider(const QByteArray& bytes) {
    ByteReader in(bytes, "SPIDER");
    const std::uint8_t* p = in.take(HEADER_FLOATS * 4);
    bool big_endian = true;
    std::uint64_t offset = header_length(p, true);
    if (!offset) {
        big_endian = false;
        offset = header_length(p, false);
    }
    if (!offset) in.fail("cabeçalho inválido");
    // Value 5 is the form code. header_length also accepts other codes, but only 1 is decoded; the
    // rest fail here.
    if (int(load_float(p + 4 * 4, big_endian)) != 1) in.fail("apenas imagens 2-D são suportadas");
    // Values 2 and 12 of the header, read through zero-based offsets 1 and 11.
    const float rows = load_float(p + 1 * 4, big_endian);      // NROW
    const float columns = load_float(p + 11 * 4, big_endian);  // NSAM
    if (!(rows >= 1 && rows <= 65535 && columns >= 1 && columns <= 65535))
        in.fail("tamanho inválido");
    const float stack = load_float(p + 23 * 4, big_endian);
    // Value 24, past the checked words, marks a stack. A 2048-byte header then puts the first
    // image at 4096.
    if (stack > 0) offset *= 2;  // a stack: the first image follows its own header
    // The offset is checked against the buffer size before seeking.
    if (offset > in.size()) in.truncated();
    in.seek(std::size_t(offset));

    FrameSet set;
    set.width = int(columns);
    set.height = int(rows);
    set.channels = 1;
    set.bits = 32;
    const std::uint8_t* data = in.take(set.frame_bytes());
    FrameSet::Frame frame;
    frame.pixels.resize(set.frame_bytes());
    // Each 4-byte value is reloaded in the file's byte order and stored back in host order.
    for (std::size_t i = 0; i < frame.pixels.size(); i += 4) {
        const float v = load_float(data + i, big_endian);
        std::memcpy(frame.pixels.data() + i, &v, 4);
    }
    set.frames.push_back(std::move(frame));
    return set;
}

}  // namespace orvane::decoders
