#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

namespace orvane::app {

// What identifies one version of a file on disk: modification time in nanoseconds and size in
// bytes, following symbolic links.
struct FileStamp {
    qint64 mtime_ns = 0;
    qint64 size = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of path now, or nothing when its status cannot be read (missing, no permission).
std::optional<FileStamp> file_stamp(const QString& path);

}  // namespace orvane::app
