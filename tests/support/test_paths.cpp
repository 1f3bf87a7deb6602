#include "support/test_paths.h"

#include <QDir>

namespace orvane::testing {

QString fixture(const QString& relative) {
    return QDir(QStringLiteral(ORVANE_FIXTURES_DIR)).filePath(relative);
}

QString samples_dir() {
    const QDir dir(QStringLiteral(ORVANE_SAMPLES_DIR));
    return dir.exists() ? dir.absolutePath() : QString();
}

QString corpus_dir(const QString& name) {
    const QDir dir(QDir(QStringLiteral(ORVANE_CORPUS_DIR)).filePath(name));
    return dir.exists() ? dir.absolutePath() : QString();
}

QString program_path() {
    return QStringLiteral(ORVANE_PROGRAM);
}

}  // namespace orvane::testing
