#pragma once

#include <atomic>
#include <memory>

#include <QString>

namespace orvane::decoders {

using CancelFlag = std::shared_ptr<const std::atomic<bool>>;

// Marks the file this thread decodes, and the flag that says nobody waits for it any more, until
// the scope ends (decode() opens one per call).
class DecodingScope {
  public:
    explicit DecodingScope(const QString& path, CancelFlag cancel = {});
    ~DecodingScope();
    DecodingScope(const DecodingScope&) = delete;
    DecodingScope& operator=(const DecodingScope&) = delete;

    // The file and the flag of the scope open on this thread (empty when none).
    static const QString& current_path();
    static const CancelFlag& current_cancel();

  private:
    QString previous_path_;
    CancelFlag previous_cancel_;
};

// True when the decode running on this thread was given up.
bool decoding_cancelled();

}  // namespace orvane::decoders
