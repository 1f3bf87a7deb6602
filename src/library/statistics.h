#pragma once

#include <QList>
#include <QString>

namespace orvane::library {

struct FormatStatistics {
    QString ext;
    qint64 files = 0;
    qint64 bytes = 0;
};

struct FolderStatistics {
    QString folder;  // files directly in it, not in its subfolders
    qint64 files = 0;
    qint64 bytes = 0;
};

// Totals of the catalogue and its twelve largest formats and folders, largest first.
struct Statistics {
    qint64 files = 0;
    qint64 bytes = 0;
    qint64 favorites = 0;
    QList<FormatStatistics> formats;
    QList<FolderStatistics> folders;
};

}  // namespace orvane::library
