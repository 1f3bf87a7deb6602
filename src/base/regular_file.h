#pragma once

#include <QIODevice>
#include <QString>

class QFile;

namespace orvane::app {

// True when path names a regular file (a link counts as its target). A named pipe, a socket or a
// device named like a photo is no file to read: opening one can wait forever for a writer.
bool is_regular_file(const QString& path);

// Opens path for reading without ever waiting on a pipe or a device: the open does not block,
// and anything but a regular file is closed again and refused. True when `file` is then open
// (with `mode`, which must read, and owns the descriptor); otherwise `file` stays closed.
bool open_regular_file(const QString& path, QFile& file,
                       QIODevice::OpenMode mode = QIODevice::ReadOnly);

}  // namespace orvane::app
