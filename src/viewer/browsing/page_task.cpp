/*
 * Renders one page of a record by calling its page_loader on a pool thread. Any exception from the
 * loader is logged and turned into a null image.
 */
#include "viewer/browsing/page_task.h"

#include <exception>

#include "base/log.h"

namespace orvane::viewer {

PageTask::PageTask(RecordPtr record, int page, ViewerSignals* sig)
    : record_(std::move(record)), page_(page), sig_(sig) {
    setAutoDelete(true);
}

void PageTask::run() {
    QImage image;
    try {
        if (record_->page_loader) image = record_->page_loader(page_);
    } catch (const std::exception& e) {
        app::Logger("orvanephotos.window")
            .warning(QStringLiteral("falha ao abrir página %1: %2")
                         .arg(page_)
                         .arg(QString::fromUtf8(e.what())));
        image = QImage();
    } catch (...) {
        app::Logger("orvanephotos.window")
            .warning(QStringLiteral("falha ao abrir página %1: %2")
                         .arg(page_)
                         .arg(QStringLiteral("erro desconhecido")));
        image = QImage();
    }
    // The signal is sent for failures as well, so the receiver can end its loading notice and
    // report the page.
    if (sig_) emit sig_->page(record_->path, page_, image);
}

}  // namespace orvane::viewer
