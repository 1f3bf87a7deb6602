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

// The space of one volume in bytes: its size, what no file holds (blocks kept for the system
// included) and what the user may still fill.
struct VolumeSpace {
    qint64 total = 0;
    qint64 free = 0;
    qint64 available = 0;
};

// "{volume} — {used} usados · {available} livres · {total} total". Used is what files hold, as
// the system's own tools report it: the size less the free space, not less the part left to
// the user.
QString volume_text(const QString& volume, const VolumeSpace& space);

// The line of volume_text for a mounted volume, or "{volume} — unidade indisponível" when the
// system cannot tell.
QString volume_line(const QString& volume);

// The manager's summary: totals, the notes, the largest formats and folders and the volumes.
QString summary_text(const LibraryFigures& figures);

}  // namespace orvane::gallery

Q_DECLARE_METATYPE(orvane::gallery::LibraryFigures)
