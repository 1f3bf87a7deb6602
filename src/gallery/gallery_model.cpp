/*
 * Serves catalogue rows to the grid as cards and makes their thumbnails lazily. data() asks
 * decoration() for a card's picture, which returns a remembered icon or starts a pool task that
 * loads or makes the thumbnail through the disk cache. Each task's ThumbResult reaches ready()
 * through thumb_signals on the interface thread, where results for an older generation are dropped
 * and the icon goes into the LRU. replace() starts a new generation, clears queued tasks and
 * pending requests, and rebuilds the key-to-row index that lets ready() repaint one card.
 */
#include "gallery/gallery_model.h"

#include <QDir>
#include <QThreadPool>

#include "decoders/codec_module.h"
#include "gallery/task.h"

namespace orvane::gallery {

GalleryModel::GalleryModel(const QString& cache_directory, QObject* parent)
    : QAbstractListModel(parent),
      pool(new QThreadPool(this)),
      thumb_signals(new Signals(this)),
      cache(cache_directory),
      maker([](const QString& path, int size) {
          return decoders::codec_module().thumbnail(path, size);
      }) {
    // At most two thumbnail tasks run at once; the rest wait in the pool's queue.
    pool->setMaxThreadCount(2);
    QDir().mkpath(cache_directory);
    connect(thumb_signals, &Signals::result, this, &GalleryModel::ready);
    // The trim task captures a copy of the cache, so the pool thread never touches the model's
    // member.
    const ThumbnailCache trim_target = cache;
    start_task(
        pool,
        [trim_target] {
            try {
                trim_target.trim();
            } catch (...) {
            }
            // A default ThumbResult has has_key false and generation -1, so ready() ignores the
            // trim's completion.
            return QVariant::fromValue(ThumbResult{});
        },
        thumb_signals);
}

GalleryModel::~GalleryModel() {
    // These two flags stop decoration() from starting new tasks. clear() drops the queued tasks
    // and waitForDone() waits for the running ones before the members they reported to go away.
    closed = true;
    suspended = true;
    pool->clear();
    pool->waitForDone();
}

int GalleryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

ThumbKey GalleryModel::key_of(const CatalogueRow& row) {
    return {row.value(QStringLiteral("path")).toString(),
            row.value(QStringLiteral("mtime")).toLongLong(),
            row.value(QStringLiteral("size")).toLongLong()};
}

QVariant GalleryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rows.size()) return {};
    const CatalogueRow& row = rows[index.row()];
    switch (role) {
        case Qt::SizeHintRole:
            return card_size;
        case Qt::DisplayRole: {
            const QString name = row.value(QStringLiteral("name")).toString();
            return row.value(QStringLiteral("favorite")).toInt()
                       ? QStringLiteral("[Favorita] ") + name
                       : name;
        }
        case Qt::ToolTipRole: {
            // Bytes become megabytes at 1048576 per MB, so a 3145728-byte file shows as 3.00 MB.
            const double megabytes = row.value(QStringLiteral("size")).toLongLong() / 1048576.0;
            return row.value(QStringLiteral("path")).toString() + QLatin1Char('\n') +
                   QString::number(megabytes, 'f', 2) + QStringLiteral(" MB · ") +
                   row.value(QStringLiteral("ext")).toString().toUpper();
        }
        case Qt::DecorationRole:
            // Asking for a card's picture is what starts its thumbnail.
            return const_cast<GalleryModel*>(this)->decoration(row);
        default:
            return {};
    }
}

QVariant GalleryModel::decoration(const CatalogueRow& row) {
    const ThumbKey key = key_of(row);
    const QString text = key.text();
    if (const QIcon* icon = icons.find(text)) return *icon;
    // A card already requested gets no second task, and the view shows no picture until ready()
    // announces it.
    if (closed || suspended || pending.contains(text)) return {};
    // With 48 requests outstanding, the card is turned down and refused_ is set, so ready() later
    // announces every card and the view asks again.
    if (pending.size() >= MAX_PENDING) {
        refused_ = true;  // asked again after the next delivery
        return {};
    }
    pending.insert(text);
    // The generation at request time travels with the task, so ready() can tell a result meant for
    // an earlier page.
    const int requested = generation;
    // The cache and the maker are captured by value, so the task needs nothing of the model while
    // it runs.
    const ThumbnailCache disk = cache;
    const ThumbnailMaker make = maker;
    start_task(
        pool,
        [disk, make, key, requested] {
            return QVariant::fromValue(
                ThumbResult{requested, true, key, disk.load_or_make(key, make)});
        },
        thumb_signals);
    return {};
}

ThumbResult GalleryModel::thumbnail(const ThumbKey& key, int generation_) const {
    return {generation_, true, key, cache.load_or_make(key, maker)};
}

void GalleryModel::ready(const QVariant& result) {
    const ThumbResult thumb = result.value<ThumbResult>();
    // Drops the trim's result, which has no key, and any result made for an earlier page.
    if (closed || !thumb.has_key || thumb.generation != generation) return;
    const QString text = thumb.key.text();
    pending.remove(text);
    // An empty icon is remembered too: a file that failed is not tried again on every repaint.
    icons.put(text, thumb.image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(thumb.image)));
    if (rows.isEmpty()) return;
    // After a refused request every card is announced, so the view asks for them all again;
    // otherwise only the delivered card, which repaints one card instead of the whole grid.
    const auto row = row_of_key_.constFind(text);
    // Falls back to the whole range when the key has no row in the current page.
    if (refused_ || row == row_of_key_.cend() || *row >= rows.size()) {
        refused_ = false;
        emit dataChanged(index(0), index(static_cast<int>(rows.size()) - 1), {Qt::DecorationRole});
    } else {
        emit dataChanged(index(*row), index(*row), {Qt::DecorationRole});
    }
}

void GalleryModel::replace(const QList<CatalogueRow>& new_rows) {
    if (closed) return;
    beginResetModel();
    // The new generation makes every task still running deliver a result that ready() ignores;
    // clear() removes the tasks not yet started.
    ++generation;
    pool->clear();
    pending.clear();
    refused_ = false;
    rows = new_rows;
    row_of_key_.clear();
    // If two rows share a key text, the later row wins, because QHash::insert replaces the earlier
    // entry.
    for (int row = 0; row < rows.size(); ++row) row_of_key_.insert(key_of(rows[row]).text(), row);
    endResetModel();
}

}  // namespace orvane::gallery
