#pragma once

#include <QString>

#include "writers/pixel_edit.h"

namespace orvane::viewer {

// How a turn reached the file.
enum class SaveRoute {
    Lossless,   // the JPEG's compressed data was turned; no image data lost
    Reencoded,  // decoded, turned and encoded again
};

// Writes the view's rotation (0, 90, 180, 270 clockwise) and mirrors into the file at path, in
// the format its content has (not its name): the EXIF orientation is applied to the pixels first
// and then set to 1; the ICC profile, the other metadata and the pixel layout (a CMYK JPEG stays
// CMYK) are kept. A JPEG whose turn needs no trimming is turned in its compressed form; otherwise
// a JPEG is encoded again with the quality of its own tables and its chroma subsampling. The file
// is replaced atomically; on any failure it is untouched and SaveError is thrown. Without
// allow_lossless a JPEG is always encoded again (to compare the two routes).
SaveRoute save_turned(const QString& path, int rotation, bool flip_h, bool flip_v,
                      bool allow_lossless = true);

// The same with the picture then changed by edit (a crop, a resample): always encoded again, its
// metadata kept as a turn keeps it, the stated dimensions those of the result and the EXIF
// thumbnail made from the result. A link is followed: its target is replaced.
SaveRoute save_in_place(const QString& path, int rotation, bool flip_h, bool flip_v,
                        const PixelEdit& edit, bool allow_lossless = true);

}  // namespace orvane::viewer
