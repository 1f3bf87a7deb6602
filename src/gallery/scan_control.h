#pragma once

#include <functional>
#include <memory>

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "library/cancel_flag.h"

class QPushButton;
class QThreadPool;

namespace orvane::library {
class Library;
}

namespace orvane::gallery {

class Signals;

// The source buttons ("Adicionar pasta…", "Escolher locais", "Atualizar", "Cancelar") and the
// background scan they drive: its cancel flag, its progress text and its completion text, shown
// 150 ms after the scan ends.
class ScanControl : public QWidget {
    Q_OBJECT

  public:
    ScanControl(QThreadPool* pool, QWidget* parent = nullptr);

    // Gives the worker its catalogue (it may wait for the catalogue's opening, or throw).
    using CatalogueSource = std::function<std::shared_ptr<const library::Library>()>;

    // Starts a scan on the pool (replacing the sources first when asked). The caller has checked
    // that none runs and that the roots are acceptable.
    void start(CatalogueSource catalogue, const QStringList& roots, bool replace_sources);
    void cancel_scan();
    // The three source buttons follow this (the library manager turns them off while it works).
    void set_sources_enabled(bool enabled);

    bool busy = false;
    bool closing = false;
    library::CancelFlag cancel = library::make_cancel_flag();
    QString completion;
    QTimer completion_timer;  // single-shot, 150 ms

    QPushButton* add_button = nullptr;
    QPushButton* choose_button = nullptr;
    QPushButton* refresh_button = nullptr;
    QPushButton* cancel_button = nullptr;

  signals:
    void addRequested();
    void chooseRequested();
    void refreshRequested();
    // From the scan worker: files catalogued so far, errors, the folder being listed.
    void progress(qint64 count, qint64 errors, const QString& folder);
    // The scan ended (finished, cancelled or failed); the buttons are back.
    void finished();
    void statusChanged(const QString& text);

  private:
    void scanning(qint64 count, qint64 errors, const QString& folder);
    void scanned(qint64 count, qint64 errors);
    void failed(const QString& message);
    void end_scan();

    QThreadPool* pool_;
    Signals* signals_;
};

}  // namespace orvane::gallery
