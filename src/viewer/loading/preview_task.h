#pragma once

#include <memory>

#include <QRunnable>
#include <QSize>
#include <QString>

#include "viewer/loading/viewer_record.h"
#include "viewer/window/viewer_signals.h"

namespace orvane::viewer {

class EarlyJpeg;

// Generation of the records a PreviewTask reports through ViewerSignals::loaded.
inline constexpr int PREVIEW_GENERATION = -2;

// A quick picture of a file fitted to a box (a JPEG decoded straight at a reduced DCT scale, a RAW
// file's embedded preview), reported as a reduced record with PREVIEW_GENERATION, so that the
// first image of a session can be painted before its full decode. Files of the formats that may
// be animated get none: the task reports an empty record, which releases the full decode.
// The reduced record a quick picture is reported as (an empty record for a null image).
RecordPtr quick_record(const QString& path, const QImage& image);

class PreviewTask : public QRunnable {
  public:
    // early: the launch's own decode of this path, taken instead of decoding again; may be null.
    PreviewTask(QString path, QSize box, ViewerSignals* sig,
                std::shared_ptr<EarlyJpeg> early = nullptr);
    void run() override;

  private:
    QString path_;
    QSize box_;
    std::shared_ptr<EarlyJpeg> early_;
    ViewerSignals* sig_;  // outlives the task: the window waits for its pools
};

}  // namespace orvane::viewer
