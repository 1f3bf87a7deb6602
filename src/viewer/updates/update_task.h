#pragma once

#include <atomic>
#include <memory>

#include <QRunnable>
#include <QString>

#include "updater/update.h"
#include "updater/update_download.h"

namespace orvane::viewer {

class ViewerSignals;

// The installer download on the update pool: reports progress, the verified installer's path or
// the failure's message (cancellation included) through the signal object.
class UpdateTask : public QRunnable {
  public:
    UpdateTask(updater::Update update, QString folder, std::shared_ptr<std::atomic<bool>> cancel,
               ViewerSignals* sig, updater::HttpsClient client);
    void run() override;

  private:
    updater::Update update_;
    QString folder_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    ViewerSignals* sig_;
    updater::HttpsClient client_;
};

}  // namespace orvane::viewer
