#pragma once

#include <QDialog>
#include <QPointer>

#include "gallery/manager_services.h"
#include "library/cancel_flag.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace orvane::gallery {

class DuplicatesWindow;
class SimilarSearch;
class Signals;

// The gallery's housekeeping window: forgets a source (its rows go, the files stay), clears the
// thumbnail cache, shows storage statistics, searches for files with identical contents and
// for similar photos.
// Every job runs on the gallery's pool; while one runs the gallery starts no scan and while a
// scan runs the manager starts no job. Nothing here changes an image file. It reaches the
// gallery through ManagerServices only.
class LibraryManager : public QDialog {
    Q_OBJECT

  public:
    LibraryManager(ManagerServices services, QWidget* parent);

    void refresh();
    void update_enabled();
    void remove_source();
    void clear_cache();
    void find_duplicates();

    bool working = false;
    int request_id = 0;
    library::CancelFlag duplicate_cancel = library::make_cancel_flag();
    QPointer<DuplicatesWindow> duplicates_dialog;
    SimilarSearch* similar = nullptr;

    QListWidget* sources = nullptr;
    QPushButton* remove_button = nullptr;
    QPushButton* clear_button = nullptr;
    QPushButton* refresh_button = nullptr;
    QPushButton* find_button = nullptr;
    QPushButton* cancel_button = nullptr;
    QPlainTextEdit* summary = nullptr;
    QLabel* status = nullptr;

  signals:
    void duplicateProgress(qint64 done, qint64 total);
    // Every text shown in the status line, in order.
    void statusChanged(const QString& text);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void set_status(const QString& text);
    // Shows a job's result and keeps it in the status when the figures that follow arrive.
    void keep_result(const QString& text);
    void on_result(const QVariant& value);
    void failed(const QString& message);
    // Starts a job; false when a scan or another job runs.
    bool begin_job(const QString& text);
    void show_duplicates(const QVariant& value);

    ManagerServices services_;
    Signals* signals_;
    Signals* stats_signals_;
    QString kept_result_;
};

}  // namespace orvane::gallery
