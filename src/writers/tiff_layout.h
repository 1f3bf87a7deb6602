#pragma once

#include <QString>

#include "decoders/codec/vips.h"
#include "writers/save_options.h"

namespace orvane::viewer {

// Sets options so that a TIFF written again keeps the compression, predictor and resolution of
// the file at path (read through libtiff); leaves them unset for what the file does not state.
void keep_tiff_layout(const QString& path, const vips::VImage& image, SaveOptions& options);

// Gives the TIFF file written the tags of source's first directory that describe the picture
// (names, dates, white point, primaries, page number, transfer function...) and that the writers
// left out, and removes its resolution when drop_resolution (libvips always writes one, for a
// source that stated none). Throws SaveError when libtiff cannot rewrite the file's directory.
void restore_tiff_tags(const QString& source, const QString& written, bool drop_resolution);

}  // namespace orvane::viewer
