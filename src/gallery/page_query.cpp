/*
 * Runs the gallery's two kinds of catalogue question on a pool given by the caller: a query for
 * one page of cards, and a decode of one cover picture at 1024 pixels. Each kind answers through
 * its own Signals object, whose result is unwrapped here and sent out as pageArrived or
 * coverArrived together with the caller's number. A failed page query is passed on as failed.
 */
#include "gallery/page_query.h"

#include <QVariant>

#include "decoders/codec_module.h"
#include "gallery/task.h"
#include "library/library.h"

namespace orvane::gallery {

namespace {

// The size the cover is decoded at, in pixels along its longer side.
constexpr int COVER_SIZE = 1024;

// Carries the caller's number back with the page, so that an outdated answer can be told apart.
struct QueryReply {
    int number = 0;
    library::QueryPage page;
};

struct CoverReply {
    int number = 0;
    QImage image;
};

}  // namespace

}  // namespace orvane::gallery

// Registered so the replies can travel in the QVariant of Signals::result.
Q_DECLARE_METATYPE(orvane::gallery::QueryReply)
Q_DECLARE_METATYPE(orvane::gallery::CoverReply)

namespace orvane::gallery {

PageQuery::PageQuery(QThreadPool* pool, QObject* parent)
    : QObject(parent),
      pool_(pool),
      page_signals_(new Signals(this)),
      cover_signals_(new Signals(this)) {
    connect(page_signals_, &Signals::result, this, [this](const QVariant& value) {
        const QueryReply reply = value.value<QueryReply>();
        emit pageArrived(reply.number, reply.page);
    });
    connect(page_signals_, &Signals::error, this, &PageQuery::failed);
    connect(cover_signals_, &Signals::result, this, [this](const QVariant& value) {
        const CoverReply reply = value.value<CoverReply>();
        emit coverArrived(reply.number, reply.image);
    });
}

void PageQuery::ask_page(int number, std::shared_ptr<const library::Library> catalogue,
                         const library::QueryOptions& options) {
    start_task(
        pool_,
        [catalogue, options, number] {
            // The catalogue's shared pointer is captured, so it stays alive until the query ends.
            return QVariant::fromValue(QueryReply{number, catalogue->query(options)});
        },
        page_signals_);
}

void PageQuery::ask_cover(int number, const QString& path) {
    start_task(
        pool_,
        [path, number] {
            return QVariant::fromValue(
                CoverReply{number, decoders::codec_module().thumbnail(path, COVER_SIZE)});
        },
        cover_signals_);
}

}  // namespace orvane::gallery
