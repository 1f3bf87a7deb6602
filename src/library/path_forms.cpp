/*
 * Turns paths into the one stored form that rows and roots are compared by, and takes that form
 * apart. canonical is purely textual, and photo_root adds link resolution through std::filesystem.
 * parent_of, components_of and is_within split a canonical path at its root length. native_path
 * and from_native_path carry paths to and from std::filesystem, and subtree_of yields the values
 * bound to SUBTREE_CONDITION.
 */
#include "library/path_forms.h"

#include <filesystem>
#include <system_error>

#include <QDir>
#include <QFile>

#include "base/platform_flags.h"
#include "library/library_error.h"

namespace orvane::library {
namespace {

bool is_separator(QChar c) {
    return c == u'/' || (IS_WIN && c == u'\\');
}

// Length of the root part of a canonical path: "/" -> 1, "c:\" -> 3, "\\server\share\" -> its
// length; 0 for a path without a root.
qsizetype root_length(const QString& path) {
    if constexpr (IS_WIN) {
        if (path.size() >= 3 && path[1] == u':' && is_separator(path[2])) return 3;
        // A drive without a separator ("c:") has a root of length 2. A server without a share
        // ("\\server") is all root.
        if (path.size() >= 2 && path[1] == u':') return 2;
        if (path.startsWith(QStringLiteral("\\\\"))) {
            // \\server\share is the root of a network path.
            qsizetype server_end = path.indexOf(u'\\', 2);
            if (server_end < 0) return path.size();
            qsizetype share_end = path.indexOf(u'\\', server_end + 1);
            // "\\srv\share\x" has a root ending after the separator that follows the share.
            return share_end < 0 ? path.size() : share_end + 1;
        }
        return path.startsWith(u'\\') ? 1 : 0;
    } else {
        return path.startsWith(u'/') ? 1 : 0;
    }
}

}  // namespace

QChar separator() {
    return IS_WIN ? QChar(u'\\') : QChar(u'/');
}

QString canonical(const QString& path) {
    QString absolute = path;
    // A relative path depends on the current directory at the time of the call.
    if (QDir::isRelativePath(path)) absolute = QDir::currentPath() + u'/' + path;
    QString cleaned = QDir::cleanPath(QDir::fromNativeSeparators(absolute));
    // cleanPath keeps ".." segments that climb above the root ("/../a"); the root is its own
    // parent, so they are dropped.
    while (cleaned.startsWith(QStringLiteral("/../"))) cleaned.remove(0, 3);
    if (cleaned == QStringLiteral("/..")) cleaned = QStringLiteral("/");
    if constexpr (IS_WIN) {
        // Lower-casing makes Windows comparisons case-insensitive: "C:/Photos" becomes
        // "c:\photos".
        cleaned = QDir::toNativeSeparators(cleaned).toLower();
        // "c:" alone names the drive's root once it is absolute.
        if (cleaned.size() == 2 && cleaned[1] == u':') cleaned += u'\\';
    }
    return cleaned;
}

std::filesystem::path native_path(const QString& path) {
    // Windows paths are UTF-16: a detour through the 8-bit code page would lose every character
    // outside it.
    if constexpr (IS_WIN) return std::filesystem::path(path.toStdWString());
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString from_native_path(const std::filesystem::path& path) {
    if constexpr (IS_WIN) return QString::fromStdWString(path.wstring());
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

QString photo_root(const QString& path) {
    const QString form = canonical(path);
    try {
        std::error_code error;
        const std::filesystem::path real =
            std::filesystem::weakly_canonical(native_path(form), error);
        // When the real path cannot be worked out, the textual form stands instead of an error;
        // other exceptions become FileSystemError naming the path.
        if (error) return form;
        return canonical(from_native_path(real));
    } catch (const std::exception& error) {
        throw FileSystemError(QString::fromLocal8Bit(error.what()) + QStringLiteral(": ") + form);
    }
}

QString child_of(const QString& folder, const QString& name) {
    return folder.endsWith(separator()) ? folder + name : folder + separator() + name;
}

QString stored_ext(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // "a.tar.GZ" gives "gz"; ".jpg" (dot at 0), "photo." and a name without a dot give empty.
    if (dot <= 0 || dot == name.size() - 1) return {};
    return name.mid(dot + 1).toLower();
}

// Strips trailing separators, then the last component, then the separators before it, never
// cutting into the root: "/a/b/" gives "/a", "/a" gives "/", "/" gives "/".
QString parent_of(const QString& canonical_path) {
    const qsizetype root = root_length(canonical_path);
    qsizetype cut = canonical_path.size();
    while (cut > root && is_separator(canonical_path[cut - 1])) --cut;
    while (cut > root && !is_separator(canonical_path[cut - 1])) --cut;
    while (cut > root && is_separator(canonical_path[cut - 1])) --cut;
    return canonical_path.left(qMax(cut, root));
}

QStringList components_of(const QString& canonical_path) {
    const qsizetype root = root_length(canonical_path);
    QStringList parts;
    // The root stays one component, and empty segments are dropped: "/a//b" gives "/", "a", "b".
    if (root > 0) parts << canonical_path.left(root);
    QString current;
    for (qsizetype i = root; i < canonical_path.size(); ++i) {
        if (is_separator(canonical_path[i])) {
            if (!current.isEmpty()) parts << current;
            current.clear();
        } else {
            current += canonical_path[i];
        }
    }
    if (!current.isEmpty()) parts << current;
    return parts;
}

// Comparing components means "/a/bc" is not within "/a/b", though "/a/b" is a text prefix of it.
bool is_within(const QString& path, const QString& ancestor) {
    const QStringList inner = components_of(path);
    const QStringList outer = components_of(ancestor);
    if (outer.size() > inner.size()) return false;
    for (qsizetype i = 0; i < outer.size(); ++i) {
        if (inner[i] != outer[i]) return false;
    }
    return true;
}

Subtree subtree_of(const QString& root) {
    QString prefix = root;
    while (!prefix.isEmpty() && is_separator(prefix.back())) prefix.chop(1);
    prefix += separator();
    // SQLite's substr counts characters (code points), QString counts UTF-16 units.
    const qint64 length = static_cast<qint64>(prefix.toUcs4().size());
    return Subtree{root, length, prefix};
}

}  // namespace orvane::library
