#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace orvane::library {

// Outside Windows: the trees directly under the root that hold the system itself.
extern const QSet<QString> SYSTEM_TREES;

// The canonical path lies in one of the system's trees. Removable drives mounted under
// "/run/media" and a home folder kept inside a system tree (as "/var/home/ana") are not system
// places. Always false on Windows, whose program folders have rules of their own.
bool system_place(const QString& form);

// The folders of the user that never hold photos of theirs: the program's own data directory
// (its thumbnail cache among them) and, outside Windows, the desktop trash under the data home
// and the cache home. Canonical forms.
QStringList private_places();

// The canonical path is one of private_places() or inside one, or inside a volume's trash
// (".Trash", ".Trash-1000"). Touches no disk.
bool private_place(const QString& form);

}  // namespace orvane::library
