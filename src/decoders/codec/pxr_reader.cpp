/*
 * Reads an uncompressed Pixar picture. Past the four-byte signature, height and then width are
 * read little-endian at offset 416, and the channel code and depth code at 424. The pixel bytes
 * from offset 1024 are copied unchanged into a single frame.
 */
#include "decoders/codec/pxr_reader.h"

#include "decoders/codec/byte_reader.h"

namespace orvane::decoders {

namespace {
constexpr std::size_t DATA_OFFSET = 1024;
constexpr std::uint16_t CHANNELS_GREY = 8, CHANNELS_RGB = 14, CHANNELS_RGBA = 15;
constexpr std::uint16_t DEPTH_8BIT = 2;
}  // namespace

bool looks_like_pxr(const QByteArray& head) {
    return head.startsWith("\x80\xE8\x00\x00");
}

FrameSet decode_pxr(const QByteArray& bytes) {
    ByteReader in(bytes, "PXR");
    if (!looks_like_pxr(bytes)) in.fail("assinatura ausente");
    in.seek(416);
    const std::uint16_t height = in.u16le();
    const std::uint16_t width = in.u16le();
    in.seek(424);
    const std::uint16_t layout = in.u16le();
    const std::uint16_t depth = in.u16le();
    // Both sides come from 16-bit fields, so a size is 1..65535 once zero is refused here.
    if (width == 0 || height == 0) in.fail("tamanho inválido");
    FrameSet set;
    set.width = width;
    set.height = height;
    if (depth != DEPTH_8BIT) in.fail("profundidade não suportada");
    // Channel code 8 gives grey, 14 gives RGB and 15 gives RGBA; any other code fails.
    switch (layout) {
        case CHANNELS_GREY:
            set.channels = 1;
            break;
        case CHANNELS_RGB:
            set.channels = 3;
            break;
        case CHANNELS_RGBA:
            set.channels = 4;
            break;
        default:
            in.fail("canais não suportados");
    }
    in.seek(DATA_OFFSET);
    // take is asked for exactly the bytes the frame needs, so the copy below reads only bytes take
    // returned.
    const std::uint8_t* data = in.take(set.frame_bytes());
    set.frames.push_back({std::vector<std::uint8_t>(data, data + set.frame_bytes()), 0});
    return set;
}

}  // namespace orvane::decoders
