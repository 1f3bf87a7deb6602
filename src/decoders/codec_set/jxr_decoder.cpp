/*
 * Sends JPEG XR bytes to the separate jxrlib helper program with a pixel limit, and unpacks the
 * sample array it answers with.
 */
#include "decoders/codec_set/jxr_decoder.h"

#include <cstring>

#include "decoders/helpers/array_wire.h"
#include "decoders/helpers/helper_process.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

// Uses the display limit as the pixel count above which the helper returns the image reduced.
SampleArray decode_jxr(const QByteArray& bytes) {
    return decode_jxr(bytes, MAX_ARRAY_PIXELS);
}

SampleArray decode_jxr(const QByteArray& bytes, std::uint64_t max_pixels) {
    // The prefix is checked here so that non-JPEG XR data fails without starting the helper.
    if (bytes.size() < 4 || std::memcmp(bytes.constData(), "II\xbc", 3) != 0)
        throw LoadError(QStringLiteral("JPEG XR: não é JPEG XR"));
    HelperRequest request;
    request.program = helper_program_path(JXR_HELPER_NAME, JXR_HELPER_BUILD_PATH);
    // The helper falls back to the display limit when this value does not parse or is 0.
    request.arguments = {QStringLiteral("--max-pixels"), QString::number(max_pixels)};
    request.input = bytes;
    request.label = QStringLiteral("JPEG XR");
    return unpack_array(run_helper(request));
}

}  // namespace orvane::decoders
