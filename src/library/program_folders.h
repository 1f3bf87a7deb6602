#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace orvane::library {

// Folder names (case-folded) that are never walked and never accepted as photo sources.
extern const QSet<QString> SKIP;
// On Windows, folders directly under a drive that hold programs (case-folded).
extern const QSet<QString> WINDOWS_PROGRAM_FOLDERS;
// A folder holding an entry of one of these names is a program folder.
extern const QStringList PROGRAM_SIGNS;
// How many listing entries are looked at for executables and libraries.
inline constexpr int INSPECTION_LIMIT = 120;

// Answers of program_directory() by path text, private to one configure_sources or scan call.
using ProgramCache = QHash<QString, bool>;

// The path is a drive, a share's root or the file-system root (its canonical form is its own
// parent).
bool drive_root(const QString& path);

// The path is a program or system folder, or a private folder of the user or of this program
// (excluded_places.h). Without `inspect` only the name rules apply and the disk is not touched. Throws FileSystemError when a sign cannot be tested for a reason other than its
// absence.
bool program_directory(const QString& path, bool inspect = true);

// The folder or one of its ancestors up to and including `root` is a program folder. A folder
// outside the root answers false without any test. Errors of program_directory() pass through.
bool program_branch(const QString& folder, const QString& root, ProgramCache& cache);

// The roots in photo_root form without duplicates and without roots inside another one, shallow
// roots first.
QStringList compact_photo_roots(const QStringList& roots);

}  // namespace orvane::library
