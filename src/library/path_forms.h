#pragma once

#include <filesystem>

#include <QString>
#include <QStringList>

namespace orvane::library {

// The path separator of the stored forms: "\" on Windows, "/" elsewhere.
QChar separator();

// The path made absolute against the current directory, "." and ".." and repeated separators
// resolved textually (links are not followed); on Windows lower-cased with "\" separators.
QString canonical(const QString& path);

// canonical() of the real path: every symbolic link in it resolved, as far as the path exists.
QString photo_root(const QString& path);

// A path as the standard library's file-system functions take it (UTF-16 on Windows, the file
// name bytes elsewhere), and back. Neither loses a character.
std::filesystem::path native_path(const QString& path);
QString from_native_path(const std::filesystem::path& path);

// The path of `name` inside `folder`: one separator between them, none added when the folder
// ends with one (a root).
QString child_of(const QString& folder, const QString& name);

// The extension a row stores for a file name: the text after the name's last dot, lower-cased;
// empty when that dot is the first or the last character of the name (".jpg", "photo.").
QString stored_ext(const QString& name);

// The folder that contains a path in canonical form; a root is its own parent.
QString parent_of(const QString& canonical_path);

// The components of a canonical path, the first being the drive or root ("c:\" or "/").
QStringList components_of(const QString& canonical_path);

// Whether `path` equals `ancestor` or lies below it, compared component by component.
bool is_within(const QString& path, const QString& ancestor);

// The subtree of a folder R: "folder=? OR substr(folder,1,?)=?" bound to R, the prefix length
// in characters (as SQLite counts them) and the prefix (R without trailing separators, plus one).
struct Subtree {
    QString root;
    qint64 prefix_length = 0;
    QString prefix;
};
Subtree subtree_of(const QString& root);

inline constexpr const char* SUBTREE_CONDITION = "folder=? OR substr(folder,1,?)=?";

}  // namespace orvane::library
