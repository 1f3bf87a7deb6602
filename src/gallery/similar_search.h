#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "gallery/similar_review.h"
#include "library/cancel_flag.h"
#include "library/query_options.h"

class QComboBox;
class QProgressBar;
class QPushButton;

namespace orvane::gallery {

class Signals;
class SimilarityThreshold;

// How the search fits in the window that holds it: starting and ending its one job at a time,
// the status line, and what the review reaches.
struct SimilarSearchHooks {
    std::function<bool(const QString& text)> begin;  // false when a scan or another job runs
    std::function<void()> end;
    std::function<void(const QString& text)> status;
    std::function<ReviewServices()> services;
    // The gallery's filters as a query (ManagerServices::current_filter); unset: the
    // catalogue only.
    std::function<bool(library::QueryOptions& options, QString& problem)> current_filter;
};

// "Encontrar fotos parecidas": every group of similar photos in the whole catalogue or among the
// photos the gallery's filters keep, searched on the pool under a threshold the user moves, with
// progress and a cancel button; hiding or closing the window it sits in cancels it too. The groups
// open in the review window.
class SimilarSearch : public QWidget {
    Q_OBJECT

  public:
    SimilarSearch(SimilarSearchHooks hooks, QWidget* parent = nullptr);

    void start();
    void cancel();
    void set_enabled(bool enabled);
    int distance() const;

    bool running = false;
    library::CancelFlag cancel_flag = library::make_cancel_flag();
    QPointer<SimilarReview> review;

    QPushButton* find_button = nullptr;
    QPushButton* cancel_button = nullptr;
    SimilarityThreshold* threshold = nullptr;
    QComboBox* scope = nullptr;  // 0: the whole catalogue, 1: the gallery's filters
    QProgressBar* progress = nullptr;

  signals:
    // From the worker, at most about every 0.1 s.
    void progressed(qint64 done, qint64 total);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void finished(const QVariant& value);
    void failed(const QString& message);

    SimilarSearchHooks hooks_;
    Signals* signals_;
    int searched_distance_ = 0;
    bool searched_filter_ = false;
};

}  // namespace orvane::gallery
