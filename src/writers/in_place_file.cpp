/*
 * Holds the file steps shared by saves in place: reading the whole file, replacing it through
 * replace_atomically, and resolving a link to the file it names.
 */
#include "writers/in_place_file.h"

#include <QFile>
#include <QFileInfo>

#include "writers/atomic_replace.h"

namespace orvane::viewer {

QByteArray read_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw SaveError(file.errorString());
    QByteArray bytes = file.readAll();
    // readAll reports no failure itself, so the file's error state is checked after it.
    if (file.error() != QFileDevice::NoError) throw SaveError(file.errorString());
    return bytes;
}

void write_bytes_atomically(const QString& path, const QByteArray& bytes) {
    replace_atomically(path, [&](const QString& temp) { write_file(temp, bytes); });
}

QString real_file(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink()) return path;
    // The canonical path follows every link in the chain; it is empty when the final target does
    // not exist.
    const QString target = info.canonicalFilePath();
    if (target.isEmpty())
        throw SaveError(QStringLiteral("o atalho aponta para um arquivo que não existe"));
    return target;
}

}  // namespace orvane::viewer
