#pragma once

#include <optional>

#include <QString>
#include "decoders/codec/vips.h"

namespace orvane::decoders {

// An image read by one of our own readers, in the codec layer's shape: a multi-frame image has
// its frames stacked vertically with "page-height", "n-pages" and "delay" (ms) set.
struct OwnImage {
    vips::VImage image;
    QString format_id;      // BLP, FLI, PNG (APNG), QOI, MSP ...
    bool animated = false;  // frames form an animation
    bool bilevel = false;   // the file stores one bit per pixel
    bool palette = false;   // the file stores indexes into a colour table
};

// Tries the readers written in this project (formats no library here reads, and animations the
// libraries cannot play) for the path: the extension's reader when the content fits it, else any
// reader whose signature is unmistakable. Returns nothing when none applies (only the head of the
// file is read then); throws LoadError when one applies but the data is broken. first_frame:
// only the first frame of an animation is wanted.
std::optional<OwnImage> read_own_format(const QString& path, const QString& ext,
                                        bool first_frame = false);

// The readers whose headers can only be judged plausible (SPIDER, FLI, ICO ...), for a file no
// library claims. Same results as read_own_format.
std::optional<OwnImage> guess_own_format(const QString& path, bool first_frame = false);

}  // namespace orvane::decoders
