#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QRect>

#include "writers/view_turn.h"

namespace orvane::viewer {

// A TurboJPEG handle (compressor, decompressor or transformer), destroyed with its owner.
struct TjDeleter {
    void operator()(void* handle) const;
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

// Turns a baseline or progressive JPEG in its compressed form (TurboJPEG), so that no image data
// is lost: every marker is kept (EXIF, ICC, XMP, comments) and the EXIF orientation is set to 1.
// Nothing when the turn cannot be done without loss (partial edge blocks that would have to be
// trimmed or left unturned) or the data is no JPEG that TurboJPEG can transform.
std::optional<QByteArray> turn_jpeg_losslessly(const QByteArray& jpeg, Turn turn);

// TurboJPEG's lossless transform of the JPEG: turn, then (when given) the crop to a rectangle of
// the turned image, whose top-left corner TurboJPEG wants on the block grid; every marker kept,
// the EXIF orientation set to 1 when reset_orientation. Nothing when it cannot be done without
// loss.
std::optional<QByteArray> transform_jpeg(const QByteArray& jpeg, Turn turn,
                                         std::optional<QRect> crop, bool reset_orientation);

// A JPEG of one image (not a multi-picture file, whose index would point past a turned first
// image).
bool is_single_jpeg(const QByteArray& jpeg);
// A JPEG coded in progressive scans.
bool is_progressive_jpeg(const QByteArray& jpeg);

// The EXIF orientation (1..8) stored in the JPEG's APP1 segment, 1 when absent or unreadable.
int jpeg_orientation(const QByteArray& jpeg);
// Sets the stored EXIF orientation in place; false when the file carries none.
bool set_jpeg_orientation(QByteArray& jpeg, int value);
// The ICC profile carried in the JPEG's APP2 "ICC_PROFILE" segments, joined in their sequence
// order; empty when there is none or its chunks are incomplete.
QByteArray jpeg_icc_profile(const QByteArray& jpeg);

// The encoder settings a re-encode takes over from the file: the IJG quality whose scaled tables
// come closest to the file's luminance table (nothing when none can be read) and whether the
// chroma is subsampled.
struct JpegSettings {
    std::optional<int> quality;
    bool subsampled = false;
};
JpegSettings jpeg_settings(const QByteArray& jpeg);

}  // namespace orvane::viewer
