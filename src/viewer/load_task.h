#pragma once

#include <QRunnable>
#include <QString>

#include "decoders/decoded.h"
#include "viewer/viewer_signals.h"

namespace orvane::viewer {

// Decodes one file on the decode pool and reports through ViewerSignals::loaded. The stamp is
// taken before decoding, so a file that changes meanwhile yields a record that no longer matches.
class LoadTask : public QRunnable {
  public:
    LoadTask(QString path, decoders::DecodeOptions options, int generation, ViewerSignals* sig,
             quint64 request_id);
    void run() override;

  private:
    QString path_;
    decoders::DecodeOptions options_;
    int generation_;
    ViewerSignals* sig_;  // outlives the task: the window waits for its pools
    quint64 request_id_;
};

}  // namespace orvane::viewer
