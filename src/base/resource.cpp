#include "base/resource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace orvane::app {
namespace {

QString program_dir() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return self.exists() ? QFileInfo(self.symLinkTarget()).absolutePath() : QDir::currentPath();
}

}  // namespace

QString resource_base() {
    const QDir dir(program_dir());
    if (dir.exists(QStringLiteral("assets"))) return dir.absolutePath();
    const QString installed = dir.absoluteFilePath(QStringLiteral("../share/orvane-photos"));
    if (QDir(installed).exists(QStringLiteral("assets"))) return QDir::cleanPath(installed);
    return QStringLiteral(ORVANE_SOURCE_DIR);
}

QString resource(std::initializer_list<QString> parts) {
    QString path = resource_base();
    for (const QString& part : parts) path = QDir(path).filePath(part);
    return path;
}

}  // namespace orvane::app
