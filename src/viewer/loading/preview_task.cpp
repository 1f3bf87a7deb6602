#include "viewer/loading/preview_task.h"

#include <algorithm>

#include <QFileInfo>

#include "decoders/codec_module.h"
#include "decoders/format_registry.h"
#include "viewer/loading/early_jpeg.h"
#include "viewer/loading/quick_jpeg.h"

namespace orvane::viewer {

PreviewTask::PreviewTask(QString path, QSize box, ViewerSignals* sig,
                         std::shared_ptr<EarlyJpeg> early)
    : path_(std::move(path)), box_(box), early_(std::move(early)), sig_(sig) {
    setAutoDelete(true);
}

RecordPtr quick_record(const QString& path, const QImage& image) {
    auto record = std::make_shared<ViewerRecord>();
    record->path = path;
    if (!image.isNull()) {
        record->frames = {image};
        record->width = image.width();
        record->height = image.height();
        record->reduced = true;
    }
    return record;
}

void PreviewTask::run() {
    // A JPEG needs no decoder start-up: TurboJPEG alone, sized to the box. Anything else goes
    // through thumbnail(), which never throws and reports failure as a null image; a failed
    // preview is dropped.
    QImage image;
    if (early_ && early_->path() == path_) image = early_->picture(box_);
    early_.reset();
    // A file that may hold an animation gets no quick picture: a thumbnail applies the EXIF
    // orientation, which the frames of an animation keep unapplied, so the first paint would
    // show a picture turned unlike every frame after it.
    const bool may_be_animated =
        decoders::ANIMATED_EXTS.count(QFileInfo(path_).suffix().toLower()) > 0;
    if (image.isNull() && !may_be_animated) image = quick_jpeg(path_, box_);
    if (image.isNull() && !may_be_animated) {
        // The launch leaves the decoders' start-up to the first decode: this may be it.
        image = decoders::codec_module().thumbnail(path_, std::max(box_.width(), box_.height()));
    }
    if (sig_) emit sig_->loaded(path_, quick_record(path_, image), PREVIEW_GENERATION);
}

}  // namespace orvane::viewer
