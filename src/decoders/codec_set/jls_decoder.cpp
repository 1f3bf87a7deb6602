/*
 * Sends the JPEG-LS bytes to the separate helper program and unpacks the sample array it answers
 * with.
 */
#include "decoders/codec_set/jls_decoder.h"

#include "decoders/helpers/array_wire.h"
#include "decoders/helpers/helper_process.h"

namespace orvane::decoders {

SampleArray decode_jls(const QByteArray& bytes) {
    HelperRequest request;
    request.program = helper_program_path(JLS_HELPER_NAME, JLS_HELPER_BUILD_PATH);
    request.input = bytes;
    request.label = QStringLiteral("JPEG-LS");
    return unpack_array(run_helper(request));
}

}  // namespace orvane::decoders
