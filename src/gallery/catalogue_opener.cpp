/*
 * Opens the catalogue database on a pool thread. open marks the opener busy and publishes a shared
 * future that resolves with the library or its exception; the task also returns the library and
 * its roots, which reach arrived through Signals and are emitted as opened. An error arrives
 * through Signals instead, clears the busy state and future, keeps the message and emits failed.
 */
#include "gallery/catalogue_opener.h"

#include <QVariant>

#include "gallery/task.h"
#include "library/library.h"

namespace orvane::gallery {

namespace {

// Carries the library and its roots back from the worker; the metatype declaration lets it travel
// in a QVariant.
struct OpenReply {
    std::shared_ptr<const library::Library> library;
    QStringList roots;
};

}  // namespace

}  // namespace orvane::gallery

Q_DECLARE_METATYPE(orvane::gallery::OpenReply)

namespace orvane::gallery {

CatalogueOpener::CatalogueOpener(QString database, QThreadPool* pool, QObject* parent)
    : QObject(parent), database_(std::move(database)), pool_(pool), signals_(new Signals(this)) {
    connect(signals_, &Signals::result, this, &CatalogueOpener::arrived);
    connect(signals_, &Signals::error, this, [this](const QString& message) {
        busy_ = false;
        opening_ = {};
        error_ = message;
        emit failed(message);
    });
}

void CatalogueOpener::open() {
    // A second open while one runs is ignored.
    if (busy_) return;
    busy_ = true;
    error_.clear();
    // The promise is shared so the task's lambda stays copyable.
    auto done = std::make_shared<std::promise<std::shared_ptr<const library::Library>>>();
    opening_ = done->get_future().share();
    const QString file = database_;
    start_task(
        pool_,
        [file, done] {
            try {
                auto catalogue = std::make_shared<const library::Library>(file);
                // The roots are read on the worker, so arrived does no database work.
                const QStringList roots = catalogue->roots();
                done->set_value(catalogue);
                return QVariant::fromValue(OpenReply{catalogue, roots});
            } catch (...) {
                done->set_exception(std::current_exception());
                // Rethrown after it is stored, so the exception also leaves the task.
                throw;
            }
        },
        signals_);
}

void CatalogueOpener::arrived(const QVariant& value) {
    const OpenReply reply = value.value<OpenReply>();
    busy_ = false;
    emit opened(reply.library, reply.roots);
}

}  // namespace orvane::gallery
