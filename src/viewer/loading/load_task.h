#pragma once

#include <functional>

#include <QRunnable>
#include <QString>

#include "decoders/decoded.h"
#include "viewer/window/viewer_signals.h"

namespace orvane::viewer {

// Decodes one file on the decode pool and reports through ViewerSignals::loaded. The stamp is
// taken before decoding, so a file that changes meanwhile yields a record that no longer matches.
// The options' cancel flag, once set by the window, makes the decode stop and fail early.
class LoadTask : public QRunnable {
  public:
    using Hook = std::function<void(const QString& path)>;
    // Seams for tests, null in the application; they run on the pool thread. before_decode runs
    // once the stamp is taken, after_decode once the decoder has read the file and before the
    // record is reported. Set them only while the decode pool is idle.
    static inline Hook before_decode;
    static inline Hook after_decode;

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
