#pragma once

#include <QString>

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

}  // namespace orvane::viewer
