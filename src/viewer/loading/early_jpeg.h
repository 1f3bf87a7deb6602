#pragma once

#include <chrono>
#include <future>
#include <memory>

#include <QImage>
#include <QSize>
#include <QString>

#include "viewer/loading/quick_jpeg.h"

namespace orvane::viewer {

// The photo a launch was asked to show, decoded on a thread of its own while the application
// and its window are still being built. The quick picture of that path takes it instead of
// decoding the file again.
class EarlyJpeg {
  public:
    // Starts decoding `path` (absolute, normalised as the viewer keeps its paths) for pictures up
    // to `cover` device pixels.
    EarlyJpeg(QString path, QSize cover);
    ~EarlyJpeg();
    EarlyJpeg(const EarlyJpeg&) = delete;
    EarlyJpeg& operator=(const EarlyJpeg&) = delete;

    const QString& path() const { return path_; }
    // The decode has ended, waiting at most `wait` for it.
    bool ready_within(std::chrono::milliseconds wait) const;
    // Waits for the decode; the picture fitted into `box`, or a null image when the file is no
    // JPEG this route reads or the decode is too small for that box. Any thread, once.
    QImage picture(QSize box);

  private:
    QString path_;
    std::future<ReducedJpeg> decoded_;
};

}  // namespace orvane::viewer
