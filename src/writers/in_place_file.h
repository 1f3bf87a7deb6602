#pragma once

#include <QByteArray>
#include <QString>

namespace orvane::viewer {

// The whole file at path; SaveError when it cannot be read.
QByteArray read_file(const QString& path);
// Replaces the file at path with bytes (through a temporary file and one rename).
void write_bytes_atomically(const QString& path, const QByteArray& bytes);
// The file a save in place replaces: a link's target, so that the link stays a link. SaveError
// when the link points at nothing.
QString real_file(const QString& path);

}  // namespace orvane::viewer
