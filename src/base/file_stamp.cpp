/*
 * Reads a path's modification time and size into a FileStamp. Windows uses QFileInfo at
 * millisecond precision scaled to nanoseconds; other systems use stat at full nanosecond
 * precision.
 */
#include "base/file_stamp.h"

#include <QFileInfo>

#ifdef _WIN32
#include <QDateTime>
#include <QTimeZone>
#else
#include <sys/stat.h>

#include <QFile>
#endif

namespace orvane::app {

std::optional<FileStamp> file_stamp(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
#ifdef _WIN32
    QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    const QDateTime modified = info.lastModified(QTimeZone::UTC);
    if (!modified.isValid()) return std::nullopt;
    return FileStamp{modified.toMSecsSinceEpoch() * 1'000'000, info.size()};
#else
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0) return std::nullopt;
    // Example: 12 s and 5 ns give 12000000005; a qint64 holds nanoseconds for about 292 years.
    const qint64 ns = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + qint64(st.st_mtim.tv_nsec);
    return FileStamp{ns, qint64(st.st_size)};
#endif
}

}  // namespace orvane::app
