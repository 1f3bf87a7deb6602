// orvane-raw-helper: reads one camera RAW file with LibRaw, apart from the viewer.
//   orvane-raw-helper preview <path>   the sensor size and the camera's embedded preview
//   orvane-raw-helper develop <path>   the sensor size and the developed sensor data
// The answer on standard output is a HelperReply: "SIZE" ("<width> <height> <flip>"), "NOTE"
// (LibRaw's remarks on damaged data, one a line), and "JPEG" (the preview's JPEG stream), "ARR "
// (8-bit samples, array_wire.h) or "PERR" (why there is no preview); or, when LibRaw fails once
// the file is open, "FAIL" (the error text) beside the remarks made on the way. A file LibRaw
// cannot open ends with status 1 and the error text on standard error.
#include <cstring>

#include <QByteArray>
#include <QFile>

#include "decoders/engines/raw_file.h"
#include "decoders/helpers/array_wire.h"
#include "decoders/helpers/helper_main.h"
#include "decoders/helpers/helper_reply.h"
#include "decoders/load_error.h"

using namespace orvane::decoders;

namespace {

QByteArray answer(bool develop, const QString& path) {
    RawFile raw(path);
    HelperReply reply;
    reply.add("SIZE", QByteArray::number(raw.width()) + ' ' + QByteArray::number(raw.height()) +
                          ' ' + QByteArray::number(raw.flip()));
    if (develop) {
        try {
            reply.add("ARR ", pack_array(raw.develop()));
        } catch (const LoadError& error) {
            reply.add("FAIL", error.text().toUtf8());
        }
    } else {
        try {
            RawFile::Preview preview = raw.preview();
            if (preview.kind == RawFile::PreviewKind::Jpeg)
                reply.add("JPEG", std::move(preview.jpeg));
            else if (preview.kind == RawFile::PreviewKind::Bitmap)
                reply.add("ARR ", pack_array(preview.bitmap));
            else
                reply.add("PERR", "sem prévia");
        } catch (const LoadError& error) {
            reply.add("PERR", error.text().toUtf8());
        }
    }
    if (!raw.remarks().isEmpty()) reply.add("NOTE", raw.remarks().join(QLatin1Char('\n')).toUtf8());
    return reply.pack();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "preview") != 0 && std::strcmp(argv[1], "develop") != 0))
        return 2;
    const bool develop = std::strcmp(argv[1], "develop") == 0;
    const QString path = QFile::decodeName(argv[2]);
    return helper_main([develop, &path](const QByteArray&) { return answer(develop, path); },
                       false);
}
