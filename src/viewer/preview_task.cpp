#include "viewer/preview_task.h"

#include <QFileInfo>

#include "decoders/format_registry.h"
#include "decoders/thumbnail.h"

namespace orvane::viewer {

PreviewTask::PreviewTask(QString path, int side, ViewerSignals* sig)
    : path_(std::move(path)), side_(side), sig_(sig) {
    setAutoDelete(true);
}

void PreviewTask::run() {
    // A file that may hold an animation gets no quick picture: a thumbnail applies the EXIF
    // orientation, which the frames of an animation keep unapplied, so the first paint would
    // show a picture turned unlike every frame after it.
    if (decoders::ANIMATED_EXTS.count(QFileInfo(path_).suffix().toLower()) > 0) return;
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
