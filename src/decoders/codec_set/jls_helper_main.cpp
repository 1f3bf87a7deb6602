// orvane-jls-helper: decodes JPEG-LS files handed to it as requests (helper_frames.h) with CharLS
// and answers with the sample array (array_wire.h), apart from the viewer.
#include "decoders/codec_set/jls_native.h"
#include "decoders/helpers/array_wire.h"
#include "decoders/helpers/helper_main.h"

using namespace orvane::decoders;

int main(int argc, char** argv) {
    return helper_main(argc, argv, [](const QStringList&, const QByteArray& input) {
        return pack_array(decode_jls_in_process(input));
    });
}
