#include "viewer/panels/thumb_task.h"

#include "decoders/codec_module.h"

namespace orvane::viewer {

ThumbTask::ThumbTask(QString path, int generation, ViewerSignals* sig)
    : path_(std::move(path)), generation_(generation), sig_(sig) {
    setAutoDelete(true);
}

void ThumbTask::run() {
    // thumbnail() never throws and reports failure as a null image.
    const QImage image = decoders::codec_module().thumbnail(path_, THUMB_SOURCE);
    if (sig_) emit sig_->thumb(path_, image, generation_);
}

}  // namespace orvane::viewer
