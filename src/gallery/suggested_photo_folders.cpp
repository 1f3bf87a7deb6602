/*
 * Lists folders to suggest as photo sources. It first gathers candidates in a fixed order: the
 * system pictures folder, the photo-named folders in the home and in each OneDrive folder set in
 * the environment (all ticked), then the desktop and downloads (unticked). It then keeps only
 * existing folders, reduced to their photo_root form, dropping duplicates, drive roots and program
 * folders. Because the first candidate with a given root wins, candidate order decides both the
 * list order and the tick.
 */
#include "gallery/suggested_photo_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include "library/path_forms.h"
#include "library/program_folders.h"

namespace orvane::gallery {

namespace {

const QStringList PHOTO_FOLDER_NAMES{QStringLiteral("Pictures"), QStringLiteral("Imagens"),
                                     QStringLiteral("Fotos")};

}  // namespace

QList<SuggestedFolder> suggested_photo_folders() {
    QList<SuggestedFolder> candidates;
    candidates.append({QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), true});
    const QDir home = QDir::home();
    for (const QString& name : PHOTO_FOLDER_NAMES) candidates.append({home.filePath(name), true});
    // Each of the three environment variables may be unset; those that are empty add nothing.
    for (const char* variable : {"OneDrive", "OneDriveConsumer", "OneDriveCommercial"}) {
        const QString base = qEnvironmentVariable(variable);
        if (base.isEmpty()) continue;
        for (const QString& name : PHOTO_FOLDER_NAMES)
            candidates.append({QDir(base).filePath(name), true});
    }
    candidates.append({QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), false});
    candidates.append({QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), false});

    QList<SuggestedFolder> kept;
    QSet<QString> seen;
    for (const SuggestedFolder& candidate : candidates) {
        // writableLocation may return an empty string, and a named folder may not exist; both are
        // skipped.
        if (candidate.path.isEmpty() || !QFileInfo(candidate.path).isDir()) continue;
        const QString root = library::photo_root(candidate.path);
        // When two candidates reduce to the same root, such as the pictures location and
        // home/Pictures, only the earlier one stays, with its tick.
        if (seen.contains(root)) continue;
        // If reading a folder throws, the folder is skipped rather than the whole list failing.
        try {
            if (library::drive_root(root) || library::program_directory(root, true)) continue;
        } catch (...) {
            continue;  // a folder whose signs cannot be read is not offered
        }
        seen.insert(root);
        kept.append({root, candidate.checked});
    }
    return kept;
}

}  // namespace orvane::gallery
