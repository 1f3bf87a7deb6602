/*
 * Finds or names the XMP sidecar next to a photo by trying file names in the photo's own folder.
 */
#include "writers/xmp_sidecar.h"

#include <QDir>
#include <QFileInfo>

namespace orvane::viewer {

QString existing_sidecar(const QString& path) {
    const QFileInfo info(path);
    const QDir dir = info.dir();
    const QString with_ext = info.fileName();
    const QString without_ext = info.completeBaseName();
    // Example: for /p/a.jpg it tries a.jpg.xmp, a.jpg.XMP, a.xmp and a.XMP, in that order.
    // completeBaseName drops only the last suffix, so a.b.jpg tries a.b.xmp.
    for (const QString& name : {with_ext, without_ext}) {
        // An empty name, such as the base of ".jpg", is skipped, so ".xmp" alone is never tried.
        if (name.isEmpty()) continue;
        for (const char* suffix : {".xmp", ".XMP"}) {
            const QString candidate = dir.filePath(name + QLatin1String(suffix));
            if (QFileInfo(candidate).isFile()) return candidate;
        }
    }
    return {};
}

QString sidecar_for(const QString& path) {
    const QString existing = existing_sidecar(path);
    if (!existing.isEmpty()) return existing;
    // A new sidecar is always path plus a lower-case ".xmp".
    return path + QStringLiteral(".xmp");
}

}  // namespace orvane::viewer
