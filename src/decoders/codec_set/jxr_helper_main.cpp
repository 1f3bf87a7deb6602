// orvane-jxr-helper: decodes one JPEG XR file read from standard input and writes the sample array
// to standard output (see array_wire.h). "--max-pixels N" sets the pixel count above which the
// image is decoded reduced (the display limit by default). jxrlib can abort on damaged data;
// running it here keeps the viewer alive.
#include <cstring>

#include <QByteArray>

#include "decoders/codec_set/jxr_native.h"
#include "decoders/helpers/array_wire.h"
#include "decoders/helpers/helper_main.h"

int main(int argc, char** argv) {
    std::uint64_t max_pixels = orvane::decoders::MAX_ARRAY_PIXELS;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--max-pixels") == 0 && i + 1 < argc) {
            bool ok = false;
            max_pixels = QByteArray(argv[++i]).toULongLong(&ok);
            if (!ok || max_pixels == 0) max_pixels = orvane::decoders::MAX_ARRAY_PIXELS;
        }
    }
    return orvane::decoders::helper_main([max_pixels](const QByteArray& input) {
        return orvane::decoders::pack_array(
            orvane::decoders::decode_jxr_in_process(input, max_pixels));
    });
}
