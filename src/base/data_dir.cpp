/*
 * Resolves the per-user data directory. A process-wide override kept under a mutex wins; otherwise
 * the base is LOCALAPPDATA on Windows or XDG_STATE_HOME elsewhere, each with a home-relative
 * fallback. data_dir creates the folder, while data_dir_location only computes it.
 */
#include "base/data_dir.h"

#include <mutex>
#include <stdexcept>

#include <QDir>

#include "base/platform_flags.h"
#include "base/version.h"

namespace orvane::app {
namespace {

std::mutex override_mutex;
std::optional<QString> override_path;

QString env(const char* name) {
    return qEnvironmentVariable(name);
}

QString default_location() {
    if constexpr (IS_WIN) {
        QString base = env("LOCALAPPDATA");
        if (base.isEmpty()) base = QDir::home().filePath(QStringLiteral("AppData/Local"));
        return QDir(base).filePath(QString::fromLatin1(APP_ID));
    }
    QString base = env("XDG_STATE_HOME");
    // Example: with XDG_STATE_HOME unset and home /home/u, the result is
    // /home/u/.local/state/orvane-photos.
    if (base.isEmpty()) base = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(base).filePath(QStringLiteral("orvane-photos"));
}

}  // namespace

QString data_dir_location() {
    {
        std::lock_guard lock(override_mutex);
        // The override is returned as stored: it is neither cleaned nor created.
        if (override_path) return *override_path;
    }
    return QDir::cleanPath(default_location());
}

QString data_dir() {
    {
        std::lock_guard lock(override_mutex);
        if (override_path) return *override_path;
    }
    const QString dir = QDir::cleanPath(default_location());
    if (!QDir().mkpath(dir)) {
        throw std::runtime_error("não foi possível criar a pasta de dados: " + dir.toStdString());
    }
    return dir;
}

void set_data_dir_override(std::optional<QString> path) {
    std::lock_guard lock(override_mutex);
    override_path = std::move(path);
}

}  // namespace orvane::app
