#pragma once

#include <cstdio>

#include <QString>

namespace orvane::app {

// The self-test's window stage: on a throw-away data directory (removed afterwards in every
// case) builds the main window and the library window, scans `folder` into a fresh catalogue,
// waits up to 10 s for the scan and prints "interface e biblioteca: OK". Throws when the scan
// does not end in time.
void check_window_and_library(std::FILE* out, const QString& folder);

}  // namespace orvane::app
