/*
 * Classifies canonical paths as system places or private places. system_place looks for the second
 * path component in SYSTEM_TREES, with exceptions for removable media and for a home folder.
 * private_place checks volume trash folders and the program's own data, trash and cache folders.
 * Apart from reading the environment and the home path, the work is all string comparison.
 */
#include "library/excluded_places.h"

#include <QDir>

#include "base/data_dir.h"
#include "base/platform_flags.h"
#include "library/path_forms.h"

namespace orvane::library {

const QSet<QString> SYSTEM_TREES = {
    QStringLiteral("usr"),   QStringLiteral("etc"),    QStringLiteral("var"),
    QStringLiteral("proc"),  QStringLiteral("sys"),    QStringLiteral("dev"),
    QStringLiteral("boot"),  QStringLiteral("run"),    QStringLiteral("bin"),
    QStringLiteral("sbin"),  QStringLiteral("lib"),    QStringLiteral("lib32"),
    QStringLiteral("lib64"), QStringLiteral("libx32"), QStringLiteral("libexec"),
};

namespace {

// An XDG base folder: the variable when it holds an absolute path, else the default under home.
QString xdg_folder(const char* variable, const QString& fallback) {
    const QString given = qEnvironmentVariable(variable);
    // An empty or relative value falls back to the folder under home.
    if (!given.isEmpty() && QDir::isAbsolutePath(given)) return canonical(given);
    return canonical(QDir(QDir::homePath()).filePath(fallback));
}

bool volume_trash(const QStringList& parts) {
    for (const QString& part : parts) {
        // Case-folded, so ".TRASH-1000" and ".Trash" both match.
        const QString name = part.toCaseFolded();
        if (name == QStringLiteral(".trash") || name.startsWith(QStringLiteral(".trash-")))
            return true;
    }
    return false;
}

}  // namespace

bool system_place(const QString& form) {
    if constexpr (IS_WIN) return false;
    const QStringList parts = components_of(form);
    if (parts.size() < 2 || !SYSTEM_TREES.contains(parts[1])) return false;
    if (is_within(form, QStringLiteral("/run/media"))) return false;
    const QString home = canonical(QDir::homePath());
    // A home with a single component would contain every path, so it gives no exception; a home
    // such as "/var/home/ana" exempts only its own subtree.
    return !(components_of(home).size() > 1 && is_within(form, home));
}

QStringList private_places() {
    QStringList places{canonical(app::data_dir_location())};
    if constexpr (!IS_WIN) {
        places << QDir(xdg_folder("XDG_DATA_HOME", QStringLiteral(".local/share")))
                      .filePath(QStringLiteral("Trash"));
        places << xdg_folder("XDG_CACHE_HOME", QStringLiteral(".cache"));
    }
    return places;
}

bool private_place(const QString& form) {
    if (volume_trash(components_of(form))) return true;
    for (const QString& place : private_places())
        if (is_within(form, place)) return true;
    return false;
}

}  // namespace orvane::library
