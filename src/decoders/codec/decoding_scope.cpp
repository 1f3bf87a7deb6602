/*
 * Keeps the path and cancel flag of the decode running on each thread, so code deep inside a
 * decode can read them. Scopes nest: each saves the values it replaces and restores them when it
 * ends.
 */
#include "decoders/codec/decoding_scope.h"

namespace orvane::decoders {
namespace {

thread_local QString decoding_path;
thread_local CancelFlag decoding_cancel;

}  // namespace

DecodingScope::DecodingScope(const QString& path, CancelFlag cancel)
    : previous_path_(decoding_path), previous_cancel_(decoding_cancel) {
    decoding_path = path;
    decoding_cancel = std::move(cancel);
}

DecodingScope::~DecodingScope() {
    decoding_path = previous_path_;
    decoding_cancel = previous_cancel_;
}

const QString& DecodingScope::current_path() {
    return decoding_path;
}

const CancelFlag& DecodingScope::current_cancel() {
    return decoding_cancel;
}

// False when no flag was given, as outside any scope.
bool decoding_cancelled() {
    return decoding_cancel && decoding_cancel->load();
}

}  // namespace orvane::decoders
