#pragma once

#include <QByteArray>

#include "decoders/codec/vips.h"

namespace orvane::decoders {

// Reading a vips image's metadata fields without throwing: a field that is absent or of another
// type gives the fallback (or empty bytes).
bool has_field(const vips::VImage& image, const char* name);
int int_field(const vips::VImage& image, const char* name, int fallback);
QByteArray blob_field(const vips::VImage& image, const char* name);

}  // namespace orvane::decoders
