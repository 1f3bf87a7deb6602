// Linked into programs that carry the codecs themselves (tests, benchmarks): the provider is
// handed over before main() runs, so nothing is loaded at run time.
#include "codecs/codec_provider.h"

namespace orvane::codecs {
namespace {

const CodecProvider provider;
const bool provided = (decoders::provide_codec_module(&provider), true);

}  // namespace
}  // namespace orvane::codecs
