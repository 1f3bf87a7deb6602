#pragma once

#include <memory>

#include <QImage>
#include <QObject>
#include <QString>

#include "library/query_options.h"

class QThreadPool;

namespace orvane::library {
class Library;
}

namespace orvane::gallery {

class Signals;

// The gallery's questions to the catalogue on the pool: one page of cards under the filters, and
// the cover picture of a page (its first photo). Each answer carries the number the caller gave
// its question, so the caller drops answers to questions it has since replaced.
class PageQuery : public QObject {
    Q_OBJECT

  public:
    PageQuery(QThreadPool* pool, QObject* parent);

    void ask_page(int number, std::shared_ptr<const library::Library> catalogue,
                  const library::QueryOptions& options);
    void ask_cover(int number, const QString& path);

  signals:
    void pageArrived(int number, const orvane::library::QueryPage& page);
    void coverArrived(int number, const QImage& image);
    void failed(const QString& message);

  private:
    QThreadPool* pool_;
    Signals* page_signals_;
    Signals* cover_signals_;
};

}  // namespace orvane::gallery
