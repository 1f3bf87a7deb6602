#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace orvane::platform {

// The outcome of a move to the trash: the file's place inside the trash, or the system's reason.
struct Trashed {
    bool ok = false;
    QString trashed_path;
    QString error;
};

// Moves the file to the user's trash, never deleting it outright. On Linux the trash is the
// desktop's shared one: "Trash" in the data home ($XDG_DATA_HOME when it is absolute, else
// ~/.local/share), made (with its parents) when missing, or, for a file on another disk, that
// disk's own ".Trash/<uid>" or ".Trash-<uid>". When neither can be used the file stays where it is.
Trashed move_to_trash(const QString& path);

// The home trash folder, whether or not it exists yet; empty when no absolute data home is known.
QString home_trash_folder();

// The ".trashinfo" text for a file whose original place was `original` (absolute, or relative to
// the disk's top folder for a disk's own trash): the path percent-encoded byte by byte with only
// the slashes left as they are, and the deletion time in local time.
QByteArray trash_info_text(const QString& original, const QDateTime& deleted);

}  // namespace orvane::platform
