// orvane-jls-helper: decodes one JPEG-LS file read from standard input with CharLS and writes the
// sample array to standard output (see array_wire.h), apart from the viewer.
#include "decoders/codec_set/jls_native.h"
#include "decoders/helpers/array_wire.h"
#include "decoders/helpers/helper_main.h"

int main() {
    return orvane::decoders::helper_main([](const QByteArray& input) {
        return orvane::decoders::pack_array(orvane::decoders::decode_jls_in_process(input));
    });
}
