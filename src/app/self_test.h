#pragma once

#include <cstdio>

#include <QString>
#include <QStringList>

namespace orvane::app {

// The headless self-test: sets the offscreen platform, picks the report output (standard output,
// or "autoteste.txt" in the data directory when there is none) and runs the body.
int selftest(int argc, char** argv, const QStringList& paths);

// The body: decodes every entry of the folder (the first path, or "."), prints one report line per
// entry to `out`, then (with `network`) checks the update channel, and prints the closing
// "falhas: N" line. Needs a QApplication; throws when the folder cannot be listed or a stage
// fails.
int run_selftest(const QStringList& paths, std::FILE* out, bool network = false);

// One report line: status, name padded to 22, format padded to 24, WxH, load time.
QString report_line(bool ok, const QString& name, const QString& format, int width, int height,
                    qint64 load_ms);

}  // namespace orvane::app
