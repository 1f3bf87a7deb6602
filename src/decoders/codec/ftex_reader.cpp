/*
 * Decodes a texture that starts with the FTEX signature into a single-frame FrameSet. A fixed
 * header gives the size and the first format entry, whose offset leads to a length-prefixed pixel
 * block. That block is either DXT1, expanded to RGBA by decode_dxt, or raw RGB.
 */
#include "decoders/codec/ftex_reader.h"

#include "decoders/codec/byte_reader.h"
#include "decoders/codec/dxt_blocks.h"

namespace orvane::decoders {

namespace {
constexpr std::uint32_t FORMAT_DXT1 = 0;
constexpr std::uint32_t FORMAT_UNCOMPRESSED = 1;
constexpr std::uint32_t MAX_SIDE = 65535;
}  // namespace

bool looks_like_ftex(const QByteArray& head) {
    return head.startsWith("FTEX");
}

FrameSet decode_ftex(const QByteArray& bytes) {
    ByteReader in(bytes, "FTEX");
    if (!looks_like_ftex(bytes)) in.fail("assinatura ausente");
    in.skip(8);  // magic, version
    const std::uint32_t width = in.u32le();
    const std::uint32_t height = in.u32le();
    in.skip(4);  // mipmap count
    const std::uint32_t format_count = in.u32le();
    if (format_count < 1) in.fail("nenhum formato");
    const std::uint32_t format = in.u32le();
    const std::uint32_t where = in.u32le();
    if (width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE)
        in.fail("tamanho inválido");
    // Only the first format entry is used; its offset points at a 32-bit byte count followed by
    // the pixel data.
    in.seek(where);
    const std::uint32_t size = in.u32le();
    const std::uint8_t* data = in.take(size);

    FrameSet set;
    set.width = int(width);
    set.height = int(height);
    if (format == FORMAT_DXT1) {
        if (dxt_data_size(DxtKind::Dxt1Alpha, width, height) > size) in.truncated();
        set.channels = 4;
        set.frames.push_back({decode_dxt(DxtKind::Dxt1Alpha, data, width, height), 0});
    } else if (format == FORMAT_UNCOMPRESSED) {
        set.channels = 3;
        // Raw RGB needs width * height * 3 bytes, so a 4 x 2 texture needs 24; a shorter block is
        // refused and a longer one is cut to that.
        if (set.frame_bytes() > size) in.truncated();
        set.frames.push_back({std::vector<std::uint8_t>(data, data + set.frame_bytes()), 0});
    } else {
        in.fail("formato de textura desconhecido");
    }
    return set;
}

}  // namespace orvane::decoders
