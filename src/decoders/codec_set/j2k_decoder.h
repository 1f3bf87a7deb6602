#pragma once

#include <QByteArray>

#include "decoders/sample_array.h"

namespace orvane::decoders {

// True for a JPEG 2000 codestream (also High-Throughput, .j2k/.j2c/.jhc) or a JP2/JPH file.
bool looks_like_j2k(const QByteArray& head);

// JPEG 2000 through OpenJPEG (HTJ2K codestreams included): up to four components, subsampled ones
// brought to full size, sYCC turned into RGB; uint8 up to 8 bits of precision, else uint16
// stretched to the full range; signed data as int16 or int32.
SampleArray decode_j2k(const QByteArray& bytes);

}  // namespace orvane::decoders
