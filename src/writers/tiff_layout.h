#pragma once

#include <QString>

#include "decoders/codec/vips.h"
#include "writers/save_options.h"

namespace orvane::viewer {

// Sets options so that a TIFF written again keeps the compression, predictor and resolution of
// the file at path (read through libtiff); leaves them unset for what the file does not state.
void keep_tiff_layout(const QString& path, const vips::VImage& image, SaveOptions& options);

// Removes the resolution from the TIFF file at path (libvips always writes one), for a source
// that stated none. Throws SaveError when libtiff cannot rewrite the file's directory.
void drop_tiff_resolution(const QString& path);

}  // namespace orvane::viewer
