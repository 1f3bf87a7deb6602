#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "library/library.h"

namespace orvane::gallery {

enum class TransferMode { Copy, Move };

// What became of one photo sent to a folder.
struct Transfer {
    QString source;
    QString destination;  // the photo's new path; empty when it failed or stayed
    QString error;        // why it failed, in the interface's words
    // A move into the folder it is in already: nothing to do.
    bool unchanged = false;
    // The sidecars that went along, and the ones that could not ("IMG.xmp: sem permissão").
    QList<library::PathChange> sidecars;
    QStringList sidecar_errors;
};

// The first name of "name", "stem (2).ext", "stem (3).ext"… that `taken` does not hold; the
// extension is the text after the last dot (none for ".hidden" or "photo.").
QString free_name(const QString& name, const std::function<bool(const QString&)>& taken);

// The sidecars of a photo present beside it: NAME.EXT.xmp and NAME.xmp, in either case of
// the "xmp".
QStringList sidecars_of(const QString& photo);

// Copies or moves a photo into a folder without ever replacing a file: a name in use there
// (or whose sidecar names are in use) gets " (2)", " (3)"… before the extension. A move
// within one disk is a rename; across disks a verified copy, then the original is removed.
// The sidecars go along under the photo's new name; a NAME.xmp that another photo of the same
// name still shares is copied instead of moved. Safe on any thread.
Transfer transfer(const QString& source, const QString& folder, TransferMode mode);

}  // namespace orvane::gallery
