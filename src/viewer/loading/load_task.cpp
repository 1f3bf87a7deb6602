/*
 * Runs one decode on a pool thread: takes the file's stamp, decodes through the codec module,
 * turns any exception into a record holding only an error text, then tags the record with path,
 * stamp and request id and emits it with its generation.
 */
#include "viewer/loading/load_task.h"

#include <exception>

#include "base/log.h"
#include "base/unhandled_failure.h"
#include "decoders/codec_module.h"
#include "viewer/browsing/file_stamp.h"

namespace orvane::viewer {

LoadTask::LoadTask(QString path, decoders::DecodeOptions options, int generation,
                   ViewerSignals* sig, quint64 request_id)
    : path_(std::move(path)),
      options_(options),
      generation_(generation),
      sig_(sig),
      request_id_(request_id) {
    // The pool deletes the task once run returns.
    setAutoDelete(true);
}

void LoadTask::run() {
    auto record = std::make_shared<ViewerRecord>();
    const std::optional<FileStamp> stamp = file_stamp(path_);
    if (before_decode) before_decode(path_);
    try {
        // Assigns only the decoder's part, so the viewer's own fields stay default until filled
        // below.
        static_cast<decoders::Decoded&>(*record) = decoders::codec_module().decode(path_, options_);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        app::Logger("orvanephotos.window")
            .error(QStringLiteral("erro ao decodificar\n") + app::describe_failure(failure));
        QString text = QStringLiteral("erro desconhecido");
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            text = QString::fromUtf8(e.what());
        } catch (...) {
        }
        *record = ViewerRecord{};
        record->error = text;
    }
    if (after_decode) after_decode(path_);
    record->path = path_;  // the key the window asked for
    record->source_stamp = stamp;
    record->request_id = request_id_;
    if (sig_) emit sig_->loaded(path_, record, generation_);
}

}  // namespace orvane::viewer
