#pragma once

#include <functional>

#include <QImage>
#include <QString>

namespace orvane::gallery {

// The disk cache is trimmed to this many bytes once per gallery.
inline constexpr qint64 CACHE_LIMIT = 536870912;
// Side of the card thumbnails.
inline constexpr int CARD_THUMBNAIL_SIZE = 256;

// What identifies a card thumbnail: a changed time or size gives a new key, hence a new file.
struct ThumbKey {
    QString path;
    qint64 mtime = 0;
    qint64 size = 0;

    // A text holding the three components, the same from run to run.
    QString text() const;
    bool operator==(const ThumbKey&) const = default;
};

// Makes a thumbnail of a file at a size (the decoders' thumbnail() by default).
using ThumbnailMaker = std::function<QImage(const QString& path, int size)>;

// The "miniaturas" folder: one PNG per key, named by the SHA-256 of the key's text. Holds no
// state besides the folder, so any thread may use it.
class ThumbnailCache {
  public:
    explicit ThumbnailCache(QString directory);
    const QString& directory() const { return directory_; }

    // The cache file of a key: 64 lower-case hexadecimal digits and ".png".
    QString file_of(const ThumbKey& key) const;
    // The cached image, else one made by `make` and stored (a failed store is ignored); a null
    // image when neither works. Never throws.
    QImage load_or_make(const ThumbKey& key, const ThumbnailMaker& make) const;

    // Deletes the oldest written files (then smallest, then by path) until at most `limit`
    // bytes remain; a file that cannot be deleted still counts. Errors end the trim.
    void trim(qint64 limit = CACHE_LIMIT) const;

    struct Figures {
        qint64 bytes = 0;
        qint64 files = 0;
    };
    // Total size and number of the cache files.
    Figures figures() const;

    struct Cleared {
        qint64 deleted = 0;
        qint64 failed = 0;
    };
    // Deletes every cache file.
    Cleared clear() const;

  private:
    QString directory_;
};

}  // namespace orvane::gallery
