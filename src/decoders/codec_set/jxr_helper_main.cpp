// orvane-jxr-helper: decodes JPEG XR files handed to it as requests (helper_frames.h) and answers
// with the sample array (array_wire.h). The argument "--max-pixels N" sets the pixel count above
// which the image is decoded reduced (the display limit by default). jxrlib can abort on damaged
// data; running it here keeps the viewer alive.
#include <QByteArray>

#include "decoders/codec_set/jxr_native.h"
#include "decoders/helpers/array_wire.h"
#include "decoders/helpers/helper_main.h"

using namespace orvane::decoders;

int main(int argc, char** argv) {
    return helper_main(argc, argv, [](const QStringList& arguments, const QByteArray& input) {
        std::uint64_t max_pixels = MAX_ARRAY_PIXELS;
        const qsizetype at = arguments.indexOf(QStringLiteral("--max-pixels"));
        if (at >= 0 && at + 1 < arguments.size()) {
            bool ok = false;
            max_pixels = arguments[at + 1].toULongLong(&ok);
            if (!ok || max_pixels == 0) max_pixels = MAX_ARRAY_PIXELS;
        }
        return pack_array(decode_jxr_in_process(input, max_pixels));
    });
}
