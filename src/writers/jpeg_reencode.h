#pragma once

#include <optional>

#include <QByteArray>

#include "writers/pixel_edit.h"
#include "writers/view_turn.h"

namespace orvane::viewer {

// Decodes a JPEG and encodes its pixels again turned by turn and then changed by edit (when not
// empty; it sees the samples as stored: YCbCr, CMYK, YCCK or grey), with the source's own
// quantisation tables, sampling factors, colour space (a CMYK file stays CMYK, with no colour
// conversion either way), progressive mode and every marker (EXIF, ICC, XMP, comments).
// Nothing when libjpeg cannot read the source; a failure while encoding throws SaveError, one
// of the edit goes on as it is.
std::optional<QByteArray> reencode_jpeg(const QByteArray& jpeg, Turn turn,
                                        const PixelEdit& edit = {});

}  // namespace orvane::viewer
