#pragma once

#include <QRunnable>
#include <QString>

#include "viewer/viewer_signals.h"

namespace orvane::viewer {

// Generation of the records a PreviewTask reports through ViewerSignals::loaded.
inline constexpr int PREVIEW_GENERATION = -2;

// A quick picture of a file fitted to a side (a JPEG decoded at a reduced scale, a RAW file's
// embedded preview), reported as a reduced record with PREVIEW_GENERATION, so that the first
// image of a session can be painted while its full decode is still running. Files of the
// formats that may be animated get none (the task reports nothing).
class PreviewTask : public QRunnable {
  public:
    PreviewTask(QString path, int side, ViewerSignals* sig);
    void run() override;

  private:
    QString path_;
    int side_;
    ViewerSignals* sig_;  // outlives the task: the window waits for its pools
};

}  // namespace orvane::viewer
