// libFuzzer entry for one own parser, chosen at build time (ORVANE_FUZZ_PARSER). The parser may
// return frames or throw LoadError; anything else (a crash, a sanitizer report, another
// exception escaping) is a finding.
#include ORVANE_FUZZ_HEADER

#include <cstddef>
#include <cstdint>

#include "decoders/codec/codec_image.h"
#include "decoders/load_error.h"

namespace {

orvane::decoders::FrameSet run(const QByteArray& bytes) {
    return orvane::decoders::ORVANE_FUZZ_PARSER(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        orvane::decoders::initialize_codec_library();
        return true;
    }();
    (void)ready;
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const orvane::decoders::FrameSet set = run(bytes);
        for (const auto& frame : set.frames)
            if (frame.pixels.size() != set.frame_bytes()) __builtin_trap();
    } catch (const orvane::decoders::LoadError&) {
    }
    return 0;
}
