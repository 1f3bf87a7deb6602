#include "decoders/codec_set/jxr_decoder.h"

#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "decoders/codec_set/jxr_wire.h"
#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

constexpr int HELPER_TIMEOUT_MS = 60000;

[[noreturn]] void fail(const QString& what) {
    throw LoadError(QStringLiteral("JPEG XR: ") + what);
}

// The helper program: beside the application when installed, else where the build put it.
QString helper_path() {
    const QString name = QStringLiteral(JXR_HELPER_NAME);
    if (QCoreApplication::instance()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
        if (QFileInfo(beside).isExecutable()) return beside;
    }
#ifdef ORVANE_JXR_HELPER
    return QStringLiteral(ORVANE_JXR_HELPER);
#else
    return name;
#endif
}

}  // namespace

SampleArray decode_jxr(const QByteArray& bytes) {
    if (bytes.size() < 4 || std::memcmp(bytes.constData(), "II\xbc", 3) != 0)
        fail(QStringLiteral("não é JPEG XR"));
    QProcess helper;
    helper.start(helper_path(), {});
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
