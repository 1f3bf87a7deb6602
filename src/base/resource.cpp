/*
 * Finds where the program's data and helper executables live, depending on whether it runs from an
 * installed tree, a build tree or a folder holding its own assets. program_dir locates the running
 * executable. The *_for variants make the decision for any given folder. resource and
 * helper_program apply them to the real program folder.
 */
#include "base/resource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace orvane::app {
namespace {

const QString ASSETS = QStringLiteral("assets");

// The installed data folder and private executables folder, relative to the installed program;
// the install step computes both from its layout.
QString installed_data_dir(const QDir& program) {
    // ORVANE_DATA_FROM_BIN and ORVANE_LIBEXEC_FROM_BIN are relative paths defined at build time.
    // cleanPath folds away any ".." they contain.
    return QDir::cleanPath(program.absoluteFilePath(QStringLiteral(ORVANE_DATA_FROM_BIN)));
}

QString installed_libexec_dir(const QDir& program) {
    return QDir::cleanPath(program.absoluteFilePath(QStringLiteral(ORVANE_LIBEXEC_FROM_BIN)));
}

// A program whose installed data folder exists runs from an installed tree.
bool runs_installed(const QDir& program) {
    return QFileInfo(installed_data_dir(program)).isDir();
}

}  // namespace

QString program_dir() {
    // applicationDirPath needs a QCoreApplication. Before one exists, the /proc/self/exe link is
    // read where it exists, and the current directory is the last resort.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return self.exists() ? QFileInfo(self.symLinkTarget()).absolutePath() : QDir::currentPath();
}

QString resource_base_for(const QString& program_dir) {
    const QDir dir(program_dir);
    // The order decides precedence: an "assets" folder beside the program wins, then the installed
    // data folder, and only then the source tree named at build time.
    if (QFileInfo(dir.filePath(ASSETS)).isDir()) return dir.absolutePath();
    if (runs_installed(dir)) return installed_data_dir(dir);
    return QStringLiteral(ORVANE_SOURCE_DIR);
}

QString resource_base() {
    return resource_base_for(program_dir());
}

QString resource(std::initializer_list<QString> parts) {
    QString path = resource_base();
    // Each part is appended in turn, so resource({"assets", "icons"}) gives "<base>/assets/icons".
    for (const QString& part : parts) path = QDir(path).filePath(part);
    return path;
}

QString helper_program_for(const QString& program_dir, const QString& name,
                           const QString& build_path) {
    const QDir dir(program_dir);
    const QFileInfo beside(dir.filePath(name));
    // A file beside the program counts only if it is executable.
    if (beside.isFile() && beside.isExecutable()) return beside.absoluteFilePath();
    const QString installed = QDir(installed_libexec_dir(dir)).filePath(name);
    // The installed path is returned when there is no build path, when the program is installed,
    // or when a file already sits at the installed location. Only when none of these holds is the
    // build path returned.
    if (build_path.isEmpty() || runs_installed(dir) || QFileInfo(installed).isFile()) {
        return installed;
    }
    return build_path;
}

QString helper_program(const QString& name, const QString& build_path) {
    return helper_program_for(program_dir(), name, build_path);
}

}  // namespace orvane::app
