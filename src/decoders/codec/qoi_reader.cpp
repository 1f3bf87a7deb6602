/*
 * Checks a QOI header itself, then hands the whole buffer to libqoi. The RGB or RGBA pixels libqoi
 * returns are copied into a single 8-bit frame. The header check keeps libqoi from allocating for
 * sizes the file cannot back.
 */
#include "decoders/codec/qoi_reader.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#define QOI_IMPLEMENTATION
#define QOI_NO_STDIO
#include <qoi.h>

#include "decoders/codec/byte_reader.h"

namespace orvane::decoders {

namespace {
constexpr std::size_t HEADER_BYTES = 14;
constexpr std::size_t END_MARKER_BYTES = 8;
constexpr std::uint64_t PIXELS_PER_RUN_BYTE = 62;  // the longest run one byte encodes
}  // namespace

bool looks_like_qoi(const QByteArray& head) {
    return head.startsWith("qoif");
}

FrameSet decode_qoi(const QByteArray& bytes) {
    ByteReader in(bytes, "QOI");
    if (!looks_like_qoi(bytes)) in.fail("assinatura ausente");
    in.skip(4);
    const std::uint32_t width = in.u32be();
    const std::uint32_t height = in.u32be();
    const std::uint8_t channels = in.u8();
    if (width == 0 || height == 0 || (channels != 3 && channels != 4))
        in.fail("cabeçalho inválido");
    // libqoi allocates the whole canvas before reading a byte: refuse sizes the data cannot fill.
    const std::size_t body = bytes.size() > qsizetype(HEADER_BYTES + END_MARKER_BYTES)
                                 ? std::size_t(bytes.size()) - HEADER_BYTES - END_MARKER_BYTES
                                 : 0;
    // One body byte encodes at most a 62-pixel run. For example, a 100-byte file has 78 body
    // bytes, allowing at most 78 * 62 + 1 = 4837 pixels, so a 100 x 100 header is refused as
    // truncated. Buffers over INT_MAX are refused because qoi_decode takes an int size.
    if (std::uint64_t(width) * height > body * PIXELS_PER_RUN_BYTE + 1 ||
        bytes.size() > qsizetype(INT_MAX))
        in.truncated();

    qoi_desc desc{};
    std::unique_ptr<std::uint8_t, decltype(&std::free)> pixels(
        static_cast<std::uint8_t*>(qoi_decode(bytes.constData(), int(bytes.size()), &desc, 0)),
        &std::free);
    // Channel request 0 asks libqoi for the file's own channel count, reported in desc.channels; a
    // null result means libqoi rejected the data.
    if (!pixels) in.fail("dados inválidos");
    FrameSet set;
    set.width = int(desc.width);
    set.height = int(desc.height);
    set.channels = desc.channels;
    set.bits = 8;
    FrameSet::Frame frame;
    // The malloc'd libqoi buffer is copied into the frame; the unique_ptr frees it on return or on
    // a throw.
    frame.pixels.assign(pixels.get(), pixels.get() + set.frame_bytes());
    set.frames.push_back(std::move(frame));
    return set;
}

}  // namespace orvane::decoders
