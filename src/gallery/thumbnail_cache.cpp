/*
 * Keeps card thumbnails as PNG files in one folder, each named by the SHA-256 hex digest of its
 * key's text, so a changed modification time or size maps to a different file. load_or_make reads
 * that file or makes and stores a new one. trim, figures and clear each walk the folder's PNG
 * files afresh. Only the folder path is shared, so calls may come from any thread.
 */
#include "gallery/thumbnail_cache.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace orvane::gallery {

namespace {

const QStringList PNG_FILTER{QStringLiteral("*.png")};

// One listed PNG. mtime is its last modification in milliseconds since the epoch and is the first
// sort key of trim.
struct CacheFile {
    qint64 mtime;
    qint64 size;
    QString path;
};

std::vector<CacheFile> list_files(const QString& directory) {
    std::vector<CacheFile> files;
    // Hidden files are listed too, so a PNG whose name starts with a dot still counts and is
    // deleted.
    QDirIterator it(directory, PNG_FILTER, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        files.push_back({info.lastModified().toMSecsSinceEpoch(), info.size(), info.filePath()});
    }
    return files;
}

}  // namespace

QString ThumbKey::text() const {
    // The path may hold any character; the two numbers are read from the end.
    return path + QLatin1Char('|') + QString::number(mtime) + QLatin1Char('|') +
           QString::number(size);
}

ThumbnailCache::ThumbnailCache(QString directory) : directory_(std::move(directory)) {}

QString ThumbnailCache::file_of(const ThumbKey& key) const {
    const QByteArray digest =
        QCryptographicHash::hash(key.text().toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(directory_).filePath(QString::fromLatin1(digest) + QStringLiteral(".png"));
}

QImage ThumbnailCache::load_or_make(const ThumbKey& key, const ThumbnailMaker& make) const {
    try {
        const QString file = file_of(key);
        QImage image;
        if (QFileInfo::exists(file)) image.load(file, "PNG");
        // A missing or undecodable file leaves the image null, so a corrupt entry is made again
        // and overwritten.
        if (!image.isNull()) return image;
        image = make(key.path, CARD_THUMBNAIL_SIZE);
        if (image.isNull()) return {};
        // Written beside and renamed, so a reader never sees half a file.
        QSaveFile out(file);
        // If opening or saving fails, the uncommitted QSaveFile drops its temporary and leaves no
        // cache file, yet the made image is still returned.
        if (out.open(QIODevice::WriteOnly) && image.save(&out, "PNG")) out.commit();
        return image;
    } catch (...) {
        return {};
    }
}

void ThumbnailCache::trim(qint64 limit) const {
    std::vector<CacheFile> files = list_files(directory_);
    qint64 total = 0;
    for (const CacheFile& file : files) total += file.size;
    if (total <= limit) return;
    // Oldest first. Size and then path break ties, which makes the order total, so files with
    // equal times are removed in a fixed order.
    std::sort(files.begin(), files.end(), [](const CacheFile& a, const CacheFile& b) {
        return std::tie(a.mtime, a.size, a.path) < std::tie(b.mtime, b.size, b.path);
    });
    for (const CacheFile& file : files) {
        if (total <= limit) break;
        if (QFile::remove(file.path)) total -= file.size;
    }
}

ThumbnailCache::Figures ThumbnailCache::figures() const {
    Figures result;
    QDirIterator it(directory_, PNG_FILTER, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.exists()) continue;  // gone or unreadable since it was listed
        result.bytes += info.size();
        ++result.files;
    }
    return result;
}

ThumbnailCache::Cleared ThumbnailCache::clear() const {
    Cleared result;
    for (const CacheFile& file : list_files(directory_)) {
        if (QFile::remove(file.path))
            ++result.deleted;
        else
            ++result.failed;
    }
    return result;
}

}  // namespace orvane::gallery
