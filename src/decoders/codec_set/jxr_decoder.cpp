#include "decoders/codec_set/jxr_decoder.h"

#include <cstring>

#include <QProcess>

#include "base/resource.h"
#include "decoders/codec_set/jxr_wire.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

constexpr int HELPER_TIMEOUT_MS = 60000;

[[noreturn]] void fail(const QString& what) {
    throw LoadError(QStringLiteral("JPEG XR: ") + what);
}

// The helper program: beside the application or in its installed helper folder; a program that
// runs from the build tree also finds the one this build made.
QString helper_path() {
#ifdef ORVANE_JXR_HELPER
    return app::helper_program(QStringLiteral(JXR_HELPER_NAME), QStringLiteral(ORVANE_JXR_HELPER));
#else
    return app::helper_program(QStringLiteral(JXR_HELPER_NAME));
#endif
}

}  // namespace

SampleArray decode_jxr(const QByteArray& bytes) {
    return decode_jxr(bytes, MAX_ARRAY_PIXELS);
}

SampleArray decode_jxr(const QByteArray& bytes, std::uint64_t max_pixels) {
    if (bytes.size() < 4 || std::memcmp(bytes.constData(), "II\xbc", 3) != 0)
        fail(QStringLiteral("não é JPEG XR"));
    QProcess helper;
    helper.start(helper_path(), {QStringLiteral("--max-pixels"), QString::number(max_pixels)});
    if (!helper.waitForStarted(HELPER_TIMEOUT_MS))
        fail(QStringLiteral("decodificador indisponível"));
    helper.write(bytes);
    helper.closeWriteChannel();
    if (!helper.waitForFinished(HELPER_TIMEOUT_MS)) {
        helper.kill();
        helper.waitForFinished();
        fail(QStringLiteral("tempo esgotado"));
    }
    const QByteArray out = helper.readAllStandardOutput();
    if (helper.exitStatus() != QProcess::NormalExit) fail(QStringLiteral("dados danificados"));
    if (helper.exitCode() != 0) {
        const QString text = QString::fromUtf8(helper.readAllStandardError()).trimmed();
        throw LoadError(text.isEmpty() ? QStringLiteral("JPEG XR: dados danificados") : text);
    }
    return unpack_array(out);
}

}  // namespace orvane::decoders
