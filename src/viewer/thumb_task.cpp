#include "viewer/thumb_task.h"

#include "decoders/thumbnail.h"

namespace orvane::viewer {

ThumbTask::ThumbTask(QString path, int generation, ViewerSignals* sig)
    : path_(std::move(path)), generation_(generation), sig_(sig) {
    setAutoDelete(true);
}

void ThumbTask::run() {
    // thumbnail() never throws and reports failure as a null image.
    const QImage image = decoders::thumbnail(path_, THUMB_SOURCE);
    if (sig_) emit sig_->thumb(path_, image, generation_);
}

}  // namespace orvane::viewer
