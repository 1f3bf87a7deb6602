#pragma once

#include <QRunnable>
#include <QString>

#include "viewer/window/viewer_signals.h"

namespace orvane::viewer {

// Side of the square the strip's thumbnails are made to fit: twice the larger side of the strip's
// box, so that screens of device-pixel ratio 2 get one source pixel per device pixel.
inline constexpr int THUMB_SOURCE = 192;

// Makes one strip thumbnail on the strip's pool and reports it through ViewerSignals::thumb with
// the strip generation it was asked in (a null image when the file cannot be read).
class ThumbTask : public QRunnable {
  public:
    ThumbTask(QString path, int generation, ViewerSignals* sig);
    void run() override;

  private:
    QString path_;
    int generation_;
    ViewerSignals* sig_;  // outlives the task: the strip waits for its pool
};

}  // namespace orvane::viewer
