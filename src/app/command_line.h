#pragma once

#include <QStringList>

namespace orvane::app {

// The program's entry: "--version", "--selftest [folder]", or the launch of the interface with the
// path arguments. Returns the process exit code.
int run_main(int argc, char** argv);

// The path arguments: every element after the first that does not begin with "--".
QStringList path_arguments(const QStringList& arguments);

}  // namespace orvane::app
