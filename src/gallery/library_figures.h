#pragma once

#include <QMetaType>
#include <QStringList>

#include "library/statistics.h"

namespace orvane::library {
class Library;
}

namespace orvane::gallery {

class ThumbnailCache;

// The catalogue's statistics with the storage around it: the thumbnail cache, the database
// files and the volumes that hold the sources.
struct LibraryFigures {
    library::Statistics catalogue;
    qint64 cache_bytes = 0;
    qint64 cache_files = 0;
    qint64 database_bytes = 0;
    QStringList volumes;  // one text line per volume
};

// Gathers the figures (on a worker). Catalogue failures pass through; the rest never fails.
LibraryFigures collect_figures(const library::Library& library, const ThumbnailCache& cache);

// "{volume} — {used} usados · {free} livres · {total} total", or "{volume} — unidade
// indisponível" when the system cannot tell.
QString volume_line(const QString& volume);

// The manager's summary: totals, the notes, the largest formats and folders and the volumes.
QString summary_text(const LibraryFigures& figures);

}  // namespace orvane::gallery

Q_DECLARE_METATYPE(orvane::gallery::LibraryFigures)
