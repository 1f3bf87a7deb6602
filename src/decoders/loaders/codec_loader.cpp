#include "decoders/load_error.h"
#include "decoders/loaders/loaders.h"

namespace orvane::decoders {

void load_exr_codec(Decoded&, const DecodeOptions&) { throw LoadError(QStringLiteral("leitor ainda não disponível")); }

void load_rgbe_codec(Decoded&, const DecodeOptions&) { throw LoadError(QStringLiteral("leitor ainda não disponível")); }

void load_jxr_codec(Decoded&, const DecodeOptions&) { throw LoadError(QStringLiteral("leitor ainda não disponível")); }

void load_jls_codec(Decoded&, const DecodeOptions&) { throw LoadError(QStringLiteral("leitor ainda não disponível")); }

void load_jxl_codec(Decoded&, const DecodeOptions&) { throw LoadError(QStringLiteral("leitor ainda não disponível")); }

void load_avif_codec(Decoded&, const DecodeOptions&) { throw LoadError(QStringLiteral("leitor ainda não disponível")); }

void load_dds_codec(Decoded&, const DecodeOptions&) { throw LoadError(QStringLiteral("leitor ainda não disponível")); }

}  // namespace orvane::decoders
