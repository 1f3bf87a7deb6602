#pragma once

#include <QRunnable>

#include "viewer/loading/viewer_record.h"
#include "viewer/window/viewer_signals.h"

namespace orvane::viewer {

// Renders one page of a multi-page record on the decode pool and reports through
// ViewerSignals::page (a null image when the page cannot be rendered).
class PageTask : public QRunnable {
  public:
    PageTask(RecordPtr record, int page, ViewerSignals* sig);
    void run() override;

  private:
    RecordPtr record_;
    int page_;
    ViewerSignals* sig_;  // outlives the task: the window waits for its pools
};

}  // namespace orvane::viewer
