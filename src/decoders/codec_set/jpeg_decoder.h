#pragma once

#include <QByteArray>

#include "decoders/sample_array.h"

namespace orvane::decoders {

// A baseline or progressive JPEG (Ultra HDR files included: their base image) through
// libjpeg-turbo, as uint8 grey or RGB.
SampleArray decode_jpeg(const QByteArray& bytes);

}  // namespace orvane::decoders
