#include "viewer/preview_task.h"

#include "decoders/thumbnail.h"

namespace orvane::viewer {

PreviewTask::PreviewTask(QString path, int side, ViewerSignals* sig)
    : path_(std::move(path)), side_(side), sig_(sig) {
    setAutoDelete(true);
}

void PreviewTask::run() {
    auto record = std::make_shared<ViewerRecord>();
    record->path = path_;
    // thumbnail() never throws and reports failure as a null image; a failed preview is dropped.
    const QImage image = decoders::thumbnail(path_, side_);
    if (!image.isNull()) {
        record->frames = {image};
        record->width = image.width();
        record->height = image.height();
        record->reduced = true;
    }
    if (sig_) emit sig_->loaded(path_, record, PREVIEW_GENERATION);
}

}  // namespace orvane::viewer
