/*
 * Copies the first frame of a decoded frame set into a sample array. The sample type is uint16
 * only when the set's bit depth is exactly 16, and the channel axis is dropped for one channel.
 */
#include "decoders/codec_set/frame_array.h"

#include <cstring>

#include "decoders/load_error.h"

namespace orvane::decoders {

SampleArray first_frame_array(const FrameSet& set) {
    if (set.frames.empty()) throw LoadError(QStringLiteral("nenhum quadro decodificado"));
    const std::size_t h = std::size_t(set.height), w = std::size_t(set.width);
    const std::size_t c = std::size_t(set.channels);
    const SampleType type = set.bits == 16 ? SampleType::UInt16 : SampleType::UInt8;
    SampleArray::check_size(w, h, c, type);
    SampleArray out = c == 1 ? SampleArray({h, w}, type) : SampleArray({h, w, c}, type);
    const auto& pixels = set.frames.front().pixels;
    // The frame's bytes must match the array exactly. A 4 x 3 RGB frame at 16 bits needs 4*3*3*2 =
    // 72 bytes; any other size is refused before the copy.
    if (pixels.size() != out.byte_size()) throw LoadError(QStringLiteral("quadro incompleto"));
    std::memcpy(out.bytes(), pixels.data(), pixels.size());
    return out;
}

}  // namespace orvane::decoders
