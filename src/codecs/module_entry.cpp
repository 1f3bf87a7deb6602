// The entry point of the loadable codec module: the program finds it by name after loading the
// module, hands it the sink for its log records and receives the module's one provider.
#include "base/log.h"
#include "codecs/codec_provider.h"

#ifdef _WIN32
#define ORVANE_MODULE_EXPORT __declspec(dllexport)
#else
#define ORVANE_MODULE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" ORVANE_MODULE_EXPORT const orvane::decoders::CodecModule* orvane_codec_module(
    const orvane::decoders::CodecHost* host) {
    // This module carries its own copy of the log; its records go to the program's.
    if (host && host->log) orvane::app::set_log_forward(host->log);
    static const orvane::codecs::CodecProvider provider;
    return &provider;
}
