#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "gallery/similar_review.h"
#include "library/cancel_flag.h"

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
};

// "Encontrar fotos parecidas": every group of similar photos in the catalogue, searched on the
// pool under a threshold the user moves, with progress and a cancel button; hiding or closing
// the window it sits in cancels it too. The groups open in the review window.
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
};

}  // namespace orvane::gallery
