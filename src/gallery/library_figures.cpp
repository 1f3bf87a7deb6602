/*
 * Gathers and formats the storage figures. collect_figures() reads the catalogue's statistics, the
 * thumbnail cache's size and file count, the database file with its -wal and -shm companions, and
 * one line for each volume that holds the catalogue's roots. summary_text() joins these into one
 * text block with sections for formats, folders and volumes. volume_line() asks the operating
 * system for a volume's space, and volume_text() formats the used, available and total amounts.
 */
#include "gallery/library_figures.h"

#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include "gallery/format_bytes.h"
#include "gallery/thumbnail_cache.h"
#include "library/library.h"

namespace orvane::gallery {

namespace {

qint64 file_size(const QString& path) {
    const QFileInfo info(path);
    // A missing file counts as 0, so an absent -wal or -shm file adds nothing.
    return info.exists() ? info.size() : 0;
}

QStringList volumes_of(const QStringList& roots) {
#ifdef Q_OS_WIN
    QSet<QString> drives;
    for (const QString& root : roots)
        if (root.size() >= 2 && root[1] == QLatin1Char(':'))
            drives.insert(root.left(2).toUpper() + QLatin1Char('\\'));
    // The set has no defined order, so the drives are sorted to keep the volume lines in a stable
    // order.
    QStringList sorted(drives.begin(), drives.end());
    sorted.sort();
    return sorted;
#else
    Q_UNUSED(roots);
    // On other systems, all storage is reported as the root file system, whatever the roots are.
    return {QStringLiteral("/")};
#endif
}

}  // namespace

QString volume_line(const QString& volume) {
    const QStorageInfo storage(volume);
    // A volume that is not valid, not ready or reports no size gets a line saying the drive is
    // unavailable instead of figures.
    if (!storage.isValid() || !storage.isReady() || storage.bytesTotal() <= 0)
        return volume + QStringLiteral(" — unidade indisponível");
    return volume_text(volume,
                       {storage.bytesTotal(), storage.bytesFree(), storage.bytesAvailable()});
}

QString volume_text(const QString& volume, const VolumeSpace& space) {
    // Used is total minus free, but the free figure shown is bytesAvailable, which can be smaller:
    // total 100, free 30 and available 20 give 70 used and 20 free.
    return volume + QStringLiteral(" — ") + format_bytes(double(space.total - space.free)) +
           QStringLiteral(" usados · ") + format_bytes(double(space.available)) +
           QStringLiteral(" livres · ") + format_bytes(double(space.total)) +
           QStringLiteral(" total");
}

LibraryFigures collect_figures(const library::Library& library, const ThumbnailCache& cache) {
    LibraryFigures figures;
    figures.catalogue = library.statistics();
    const ThumbnailCache::Figures cached = cache.figures();
    figures.cache_bytes = cached.bytes;
    figures.cache_files = cached.files;
    figures.database_bytes = file_size(library.path()) +
                             file_size(library.path() + QStringLiteral("-wal")) +
                             file_size(library.path() + QStringLiteral("-shm"));
    for (const QString& volume : volumes_of(library.roots()))
        figures.volumes << volume_line(volume);
    return figures;
}

QString summary_text(const LibraryFigures& figures) {
    const library::Statistics& s = figures.catalogue;
    QStringList lines{
        QStringLiteral("Imagens catalogadas: ") + group_thousands(s.files),
        QStringLiteral("Espaço dos arquivos originais catalogados: ") +
            format_bytes(double(s.bytes)),
        QStringLiteral("Favoritas: ") + group_thousands(s.favorites),
        QStringLiteral("Cache de miniaturas: ") + format_bytes(double(figures.cache_bytes)) +
            QStringLiteral(" (") + group_thousands(figures.cache_files) +
            QStringLiteral(" arquivos)"),
        QStringLiteral("Banco de dados local: ") + format_bytes(double(figures.database_bytes)),
        QString(),
        QStringLiteral("Os originais não são duplicados pelo aplicativo."),
        QStringLiteral("Totais refletem a última indexação; unidades desconectadas continuam "
                       "contabilizadas."),
        QString(),
        QStringLiteral("FORMATOS COM MAIOR USO"),
    };
    for (const library::FormatStatistics& format : s.formats)
        lines << format.ext.toUpper() + QStringLiteral(": ") + format_bytes(double(format.bytes)) +
                     QStringLiteral(" · ") + group_thousands(format.files) +
                     QStringLiteral(" arquivos");
    // The empty string before each heading becomes a blank line once the lines are joined with
    // newlines.
    lines << QString() << QStringLiteral("PASTAS COM MAIOR USO (arquivos diretamente na pasta)");
    for (const library::FolderStatistics& folder : s.folders)
        lines << format_bytes(double(folder.bytes)) + QStringLiteral(" · ") +
                     group_thousands(folder.files) + QStringLiteral(" arquivos · ") + folder.folder;
    lines << QString() << QStringLiteral("ARMAZENAMENTO DAS UNIDADES (todos os arquivos)");
    lines << figures.volumes;
    return lines.join(QLatin1Char('\n'));
}

}  // namespace orvane::gallery
