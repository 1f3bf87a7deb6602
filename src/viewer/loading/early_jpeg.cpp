#include "viewer/loading/early_jpeg.h"

namespace orvane::viewer {

EarlyJpeg::EarlyJpeg(QString path, QSize cover)
    : path_(std::move(path)), decoded_(std::async(std::launch::async, [file = path_, cover] {
          return decode_reduced_jpeg(file, cover);
      })) {}

EarlyJpeg::~EarlyJpeg() {
    // A decode nobody took is waited for here (the future's own rule), never left running.
    if (decoded_.valid()) decoded_.wait();
}

bool EarlyJpeg::ready_within(std::chrono::milliseconds wait) const {
    return decoded_.valid() && decoded_.wait_for(wait) == std::future_status::ready;
}

QImage EarlyJpeg::picture(QSize box) {
    if (!decoded_.valid()) return {};
    return fit_reduced_jpeg(decoded_.get(), box);
}

}  // namespace orvane::viewer
