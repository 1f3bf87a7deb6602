#pragma once

#include <QString>
#include <QStringList>

#include "updater/update.h"

namespace orvane::updater {

// The installer's switches, in order: silent, no message boxes, no restart, close the programs
// holding files (this one among them), "started from the viewer", and the folder to install to.
QStringList installer_arguments(const QString& install_folder);

// Starts the verified installer detached (no console window, no inherited handles) and returns
// its process id; it is not waited for. Throws UpdateError on any system but Windows and when the
// process cannot be started.
qint64 launch_installer(const QString& installer, const QString& install_folder,
                        System system = running_system());

}  // namespace orvane::updater
