#pragma once

#include <QByteArray>

#include "decoders/sample_array.h"

namespace orvane::decoders {

// True for a KTX (version 1) or KTX2 texture.
bool looks_like_ktx(const QByteArray& head);

// KTX and KTX2 textures: the first mip level of the first layer and face. Uncompressed 8-bit,
// 16-bit, half and single float layouts and BC1-BC5 and BC7 blocks; KTX2 levels without
// supercompression or with Zstandard or zlib. Throws LoadError for anything else.
SampleArray decode_ktx(const QByteArray& bytes);

}  // namespace orvane::decoders
