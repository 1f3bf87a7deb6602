#include "decoders/load_error.h"
#include "decoders/loaders/loaders.h"

namespace orvane::decoders {

void load_generic_codec(Decoded&, const DecodeOptions&) { throw LoadError(QStringLiteral("leitor ainda não disponível")); }

}  // namespace orvane::decoders
