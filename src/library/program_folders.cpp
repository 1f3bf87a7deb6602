#include "library/program_folders.h"

#include <algorithm>

#include "base/platform_flags.h"
#include "library/excluded_places.h"
#include "library/file_system.h"
#include "library/library_error.h"
#include "library/path_forms.h"

namespace orvane::library {

const QSet<QString> SKIP = {
    QStringLiteral(".venv"),
    QStringLiteral("$recycle.bin"),
    QStringLiteral("$windows.~bt"),
    QStringLiteral("program files"),
    QStringLiteral("site-packages"),
    QStringLiteral("program files (x86)"),
    QStringLiteral("system volume information"),
    QStringLiteral("appdata"),
    QStringLiteral("windows"),
    QStringLiteral("__pycache__"),
    QStringLiteral("programdata"),
    QStringLiteral("windowsapps"),
    QStringLiteral("node_modules"),
    QStringLiteral(".git"),
};

const QSet<QString> WINDOWS_PROGRAM_FOLDERS = {
    QStringLiteral("qt"),      QStringLiteral("dev"),     QStringLiteral("msys64"),
    QStringLiteral("inetpub"), QStringLiteral("mingw64"), QStringLiteral("xboxgames"),
};

const QStringList PROGRAM_SIGNS = {
    QStringLiteral("pyvenv.cfg"),
    QStringLiteral("package.json"),
    QStringLiteral("CMakeLists.txt"),
    QStringLiteral(".git"),
};

namespace {

bool has_sign(const QString& folder) {
    for (const QString& sign : PROGRAM_SIGNS) {
        const QString candidate = child_of(folder, sign);
        FileStatus status;
        const std::error_code error = status_of(candidate, true, status);
        if (!error) return true;
        // A dangling link or a loop of links has no target: the sign is absent.
        if (is_absence(error) || error == std::errc::too_many_symbolic_link_levels) continue;
        throw FileSystemError(QString::fromStdString(error.message()) + QStringLiteral(": ") +
                              candidate);
    }
    return false;
}

bool holds_program_files(const QString& folder) {
    DirectoryListing listing(folder);
    if (listing.open_error()) return false;
    bool executable = false;
    bool library = false;
    DirectoryEntry entry;
    std::error_code error;
    for (int looked = 0; looked < INSPECTION_LIMIT && listing.next(entry, error); ++looked) {
        const QString name = entry.name.toCaseFolded();
        if (name.endsWith(QStringLiteral(".exe"))) executable = true;
        if (name.endsWith(QStringLiteral(".dll")) || name == QStringLiteral("_internal") ||
            (name.startsWith(QStringLiteral("unins")) && name.endsWith(QStringLiteral(".exe"))))
            library = true;
        if (executable && library) return true;
    }
    return false;
}

}  // namespace

bool drive_root(const QString& path) {
    const QString form = canonical(path);
    return parent_of(form) == form;
}

bool program_directory(const QString& path, bool inspect) {
    const QString form = canonical(path);
    const QStringList parts = components_of(form);
    for (const QString& part : parts) {
        if (SKIP.contains(part.toCaseFolded())) return true;
    }
    if constexpr (IS_WIN) {
        if (parts.size() >= 2 && WINDOWS_PROGRAM_FOLDERS.contains(parts[1].toCaseFolded()))
            return true;
    }
    if (system_place(form) || private_place(form)) return true;
    if (!inspect) return false;
    if (has_sign(form)) return true;
    return holds_program_files(form);
}

bool program_branch(const QString& folder, const QString& root, ProgramCache& cache) {
    QString current = folder;
    while (is_within(current, root)) {
        auto found = cache.constFind(current);
        bool answer;
        if (found != cache.constEnd()) {
            answer = *found;
        } else {
            answer = program_directory(current, true);
            cache.insert(current, answer);
        }
        if (answer) return true;
        if (components_of(current).size() <= components_of(root).size()) break;
        const QString parent = parent_of(current);
        if (parent == current) break;
        current = parent;
    }
    return false;
}

QStringList compact_photo_roots(const QStringList& roots) {
    QStringList unique;
    for (const QString& root : roots) {
        const QString form = photo_root(root);
        if (!unique.contains(form)) unique << form;
    }
    std::vector<std::pair<qsizetype, QString>> order;
    for (const QString& root : unique) order.emplace_back(components_of(root).size(), root);
    std::sort(order.begin(), order.end());
    QStringList kept;
    for (const auto& [depth, root] : order) {
        const bool covered = std::any_of(kept.cbegin(), kept.cend(), [&](const QString& outer) {
            return is_within(root, outer);
        });
        if (!covered) kept << root;
    }
    return kept;
}

}  // namespace orvane::library
