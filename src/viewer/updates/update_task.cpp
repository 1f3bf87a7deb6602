/*
 * Runs on the update pool and turns download_update's outcome into signals: progress while bytes
 * arrive, the installer's path on success, or a message when anything is thrown. The cancel flag
 * is shared with UpdateFlow and passed to the download, and setAutoDelete lets the pool delete the
 * task after run.
 */
#include "viewer/updates/update_task.h"

#include <exception>

#include "viewer/window/viewer_signals.h"

namespace orvane::viewer {

UpdateTask::UpdateTask(updater::Update update, QString folder,
                       std::shared_ptr<std::atomic<bool>> cancel, ViewerSignals* sig,
                       updater::HttpsClient client)
    : update_(std::move(update)),
      folder_(std::move(folder)),
      cancel_(std::move(cancel)),
      sig_(sig),
      client_(std::move(client)) {
    setAutoDelete(true);
}

void UpdateTask::run() {
    try {
        const QString path = updater::download_update(
            update_, folder_, *cancel_,
            [this](qint64 received, qint64 total) { emit sig_->update_progress(received, total); },
            client_);
        emit sig_->update_ready(path);
    } catch (const updater::UpdateError& e) {
        emit sig_->update_error(e.message());
    } catch (const std::exception& e) {
        emit sig_->update_error(QString::fromUtf8(e.what()));
    }
}

}  // namespace orvane::viewer
