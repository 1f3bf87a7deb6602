/*
 * Decodes a GIMP brush into one frame. looks_like_gbr checks the big-endian header fields (header
 * size, version, width, height, byte depth, and for version 2 the GIMP magic), and decode_gbr
 * reads them again, skips to the end of the header and copies one or four bytes per pixel.
 */
#include "decoders/codec/gbr_reader.h"

#include "decoders/codec/byte_reader.h"

namespace orvane::decoders {

namespace {
constexpr std::uint32_t MAX_SIDE = 65535;
}

bool looks_like_gbr(const QByteArray& head) {
    if (head.size() < 28) return false;
    const auto* p = reinterpret_cast<const std::uint8_t*>(head.constData());
    const std::uint32_t header = load_u32be(p), version = load_u32be(p + 4);
    const std::uint32_t depth = load_u32be(p + 16);
    if (header < 20 || (depth != 1 && depth != 4)) return false;
    return version == 1 || (version == 2 && head.mid(20, 4) == "GIMP");
}

FrameSet decode_gbr(const QByteArray& bytes) {
    ByteReader in(bytes, "GBR");
    if (!looks_like_gbr(bytes)) in.fail("cabeçalho inválido");
    const std::uint32_t header_size = in.u32be();
    const std::uint32_t version = in.u32be();
    const std::uint32_t width = in.u32be();
    const std::uint32_t height = in.u32be();
    const std::uint32_t depth = in.u32be();
    if (width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE)
        in.fail("tamanho inválido");
    // Version 2 headers carry the magic and spacing after the five fields, so they need 28 bytes;
    // seeking to header_size skips whatever the header holds past that.
    if (header_size < (version == 2 ? 28u : 20u)) in.fail("cabeçalho inválido");
    in.seek(header_size);
    FrameSet set;
    set.width = int(width);
    set.height = int(height);
    set.channels = int(depth);
    const std::uint8_t* data = in.take(set.frame_bytes());
    set.frames.push_back({std::vector<std::uint8_t>(data, data + set.frame_bytes()), 0});
    return set;
}

}  // namespace orvane::decoders
