/*
 * Builds the installer's switches and starts it detached; systems other than Windows are refused
 * before any process is made.
 */
#include "updater/installer.h"

#include <QDir>
#include <QProcess>

#ifdef _WIN32
#include <windows.h>
#endif

namespace orvane::updater {

QStringList installer_arguments(const QString& install_folder) {
    return {QStringLiteral("/VERYSILENT"),
            QStringLiteral("/SUPPRESSMSGBOXES"),
            QStringLiteral("/NORESTART"),
            QStringLiteral("/CLOSEAPPLICATIONS"),
            QStringLiteral("/ORVANEPHOTOUPDATE=1"),
            QStringLiteral("/DIR=") + QDir::toNativeSeparators(install_folder)};
}

qint64 launch_installer(const QString& installer, const QString& install_folder, System system) {
    if (system != System::Windows)
        throw UpdateError(QStringLiteral("Instalação automática disponível somente no Windows."));
    QProcess process;
    process.setProgram(installer);
    process.setArguments(installer_arguments(install_folder));
#ifdef _WIN32
    // The modifier exists only in Windows builds of Qt; it edits the flags passed to process
    // creation.
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* args) {
        args->flags |= CREATE_NO_WINDOW;
        args->inheritHandles = FALSE;
    });
#endif
    qint64 pid = 0;
    // The detached installer keeps running after this QProcess is destroyed on return; on failure
    // its errorString becomes the message thrown.
    if (!process.startDetached(&pid)) throw UpdateError(process.errorString());
    return pid;
}

}  // namespace orvane::updater
