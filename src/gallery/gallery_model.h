#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QSize>

#include "gallery/icon_lru.h"
#include "gallery/thumbnail_cache.h"
#include "library/query_options.h"

class QThreadPool;

namespace orvane::gallery {

class Signals;

using library::CatalogueRow;

// What a thumbnail task hands back: the page generation it was made for, the key (none for the
// cache trim) and the image (null when none could be made).
struct ThumbResult {
    int generation = -1;
    bool has_key = false;
    ThumbKey key;
    QImage image;
};

// At most this many thumbnails are requested and not yet delivered.
inline constexpr int MAX_PENDING = 48;
// The memory cache of card thumbnails holds at most this many icons.
inline constexpr int MAX_ICONS = 320;
// Size of every card until the gallery lays the cards out.
inline constexpr QSize DEFAULT_CARD_SIZE{212, 184};

// One page of catalogue rows for the gallery's grid. Makes card thumbnails lazily on a pool of
// its own (2 threads) through the disk cache, keeps the latest 320 as icons, and tells stale
// results apart by the page generation. Everything but the pool's work is interface-thread only.
class GalleryModel : public QAbstractListModel {
    Q_OBJECT

  public:
    // cache_directory: the "miniaturas" folder, created when missing. Starts one trim of it.
    explicit GalleryModel(const QString& cache_directory, QObject* parent = nullptr);
    ~GalleryModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Runs on a pool thread: the cached or freshly made thumbnail of a key.
    ThumbResult thumbnail(const ThumbKey& key, int generation) const;
    // A thumbnail task's result, on the interface thread.
    void ready(const QVariant& result);
    // Shows a new page.
    void replace(const QList<CatalogueRow>& rows);

    static ThumbKey key_of(const CatalogueRow& row);

    QList<CatalogueRow> rows;
    QSize card_size = DEFAULT_CARD_SIZE;
    IconLru icons{MAX_ICONS};
    QSet<QString> pending;  // key texts
    int generation = 0;
    bool closed = false;
    bool suspended = false;
    QThreadPool* pool = nullptr;
    Signals* thumb_signals = nullptr;  // results go to ready(); errors are ignored
    ThumbnailCache cache;
    // How thumbnails are made on a miss; tests count or hold the calls.
    ThumbnailMaker maker;

  private:
    QVariant decoration(const CatalogueRow& row);

    QHash<QString, int> row_of_key_;  // key text → row of the page
    bool refused_ = false;            // a request was refused since the last delivery
};

}  // namespace orvane::gallery

Q_DECLARE_METATYPE(orvane::gallery::ThumbResult)
