#pragma once

#include <QString>

#include "decoders/sample_array.h"

namespace orvane::decoders {

// The codec set's reader by content: looks at the file's first bytes and hands it to the decoder
// that recognises them (OpenEXR, Radiance, JPEG XR, JPEG-LS, lossless and ordinary JPEG, JPEG XL,
// AVIF, DDS, KTX/KTX2, JPEG 2000 and HTJ2K, LERC). Throws LoadError when none does.
SampleArray read_generic(const QString& path);
SampleArray read_generic_bytes(const QByteArray& bytes);

}  // namespace orvane::decoders
