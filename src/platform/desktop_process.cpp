// Starting programs and finding them: shared by the Linux and the Windows sources.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "base/log.h"
#include "platform/desktop.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace orvane::platform {

namespace {

// A function-local static, built on first use and shared by every call.
const app::Logger& logger() {
    static const app::Logger log(QStringLiteral("orvanephotos.platform"));
    return log;
}

void hide_console(QProcess& process) {
#ifdef _WIN32
    // CREATE_NO_WINDOW keeps console programs from opening a window of their own.
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NO_WINDOW; });
#else
    Q_UNUSED(process);
#endif
}

}  // namespace

bool popen(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // All three streams go to the null device, so the detached program neither reads from nor
    // writes to this process's streams.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    hide_console(process);
    // startDetached does not wait, so true only means the program started.
    if (process.startDetached()) return true;
    logger().warning(QStringLiteral("falha ao executar %1: %2")
                         .arg(QFileInfo(program).fileName(), process.errorString()));
    return false;
}

std::optional<QByteArray> run_and_wait(const QString& program, const QStringList& arguments,
                                       int timeout_ms) {
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    hide_console(process);
    // Standard output is piped for reading and standard error discarded; ReadOnly means nothing is
    // written to the program.
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(timeout_ms)) {
        logger().warning(QStringLiteral("falha ao executar %1: %2")
                             .arg(QFileInfo(program).fileName(), process.errorString()));
        return std::nullopt;
    }
    // The timeout applies to the start and again to the finish, so a call can take up to twice
    // timeout_ms. The exit code is not checked: a failing program still returns its output.
    if (!process.waitForFinished(timeout_ms)) {
        // A program that hangs must not hold the interface forever.
        logger().warning(QStringLiteral("falha ao executar %1: %2")
                             .arg(QFileInfo(program).fileName(), process.errorString()));
        process.kill();
        // Gives the killed process up to a second to be reaped.
        process.waitForFinished(1000);
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

QString find_program(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

QString file_uri(const QString& path) {
    // The path is cleaned before conversion. toEncoded percent-encodes it into ASCII, so reading
    // it as Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::fromLocalFile(QDir::cleanPath(path)).toEncoded());
}

}  // namespace orvane::platform
