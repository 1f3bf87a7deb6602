// orvane-raw-helper: reads camera RAW files with LibRaw, apart from the viewer. Each request
// (helper_frames.h) has two arguments:
//   preview <path>   the sensor size and the camera's embedded preview
//   develop <path>   the sensor size and the developed sensor data
// The answer is a HelperReply: "SIZE" ("<width> <height> <flip>"), "NOTE"
// (LibRaw's remarks on damaged data, one a line), and "JPEG" (the preview's JPEG stream), "ARR "
// (8-bit samples, array_wire.h) or "PERR" (why there is no preview); or, when LibRaw fails once
// the file is open, "FAIL" (the error text) beside the remarks made on the way. A file LibRaw
// cannot open is refused with the error text.
#include <QByteArray>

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
    return helper_main(argc, argv, [](const QStringList& arguments, const QByteArray&) {
        const bool develop = arguments.value(0) == QLatin1String("develop");
        if (arguments.size() != 2 || (!develop && arguments[0] != QLatin1String("preview")))
            throw LoadError(QStringLiteral("LibRaw: pedido inválido"));
        return answer(develop, arguments[1]);
    });
}
