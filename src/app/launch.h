#pragma once

#include <QStringList>

namespace orvane::app {

// Starts the interface on the given paths (files or folders) and runs the event loop until the
// main window closes. argv holds the process's own arguments. Returns the exit code.
int launch(int argc, char** argv, const QStringList& paths);

}  // namespace orvane::app
