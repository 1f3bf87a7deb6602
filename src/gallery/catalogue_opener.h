#pragma once

#include <future>
#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>

class QThreadPool;

namespace orvane::library {
class Library;
}

namespace orvane::gallery {

class Signals;

// The catalogue being opened on the gallery's pool; get() waits for it or throws its failure.
using CatalogueOpening = std::shared_future<std::shared_ptr<const library::Library>>;

// Opens the catalogue file on the pool: another program holding it locked makes the opening wait
// up to the catalogue's busy timeout, and the window must not freeze meanwhile. Reports opened()
// or failed() on the interface thread; a scan started meanwhile waits on opening().
class CatalogueOpener : public QObject {
    Q_OBJECT

  public:
    CatalogueOpener(QString database, QThreadPool* pool, QObject* parent);

    // Starts the opening unless one is running.
    void open();
    bool busy() const { return busy_; }
    // The running or last opening (empty after a failure).
    const CatalogueOpening& opening() const { return opening_; }
    // Why the last opening failed, or empty.
    const QString& error() const { return error_; }

  signals:
    // The catalogue and its photo sources, read on the pool.
    void opened(std::shared_ptr<const orvane::library::Library> library, const QStringList& roots);
    void failed(const QString& message);

  private:
    void arrived(const QVariant& value);

    QString database_;
    QThreadPool* pool_;
    Signals* signals_;
    bool busy_ = false;
    CatalogueOpening opening_;
    QString error_;
};

}  // namespace orvane::gallery
