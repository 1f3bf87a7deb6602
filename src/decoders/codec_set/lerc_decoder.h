#pragma once

#include <QByteArray>

#include "decoders/sample_array.h"

namespace orvane::decoders {

// True for a LERC blob (version 1 "CntZImage" or version 2 "Lerc2").
bool looks_like_lerc(const QByteArray& head);

// LERC through the Esri LERC library: rows x columns (x values per pixel), or bands x rows x
// columns for several single-value bands, in the blob's own element type.
SampleArray decode_lerc(const QByteArray& bytes);

}  // namespace orvane::decoders
