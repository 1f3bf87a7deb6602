#include "decoders/codec/own_formats.h"

namespace orvane::decoders {

// Provisional: no own readers yet.
std::optional<OwnImage> read_own_format(const QString&, const QString&) { return std::nullopt; }

}  // namespace orvane::decoders
