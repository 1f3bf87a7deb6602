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
};

// Tries the readers written in this project (formats no library here reads, and animations the
// libraries cannot play) for the path, choosing by extension and magic bytes. Returns nothing
// when none applies (cheaply: other files are not read); throws LoadError when one applies but
// the data is broken.
std::optional<OwnImage> read_own_format(const QString& path, const QString& ext);

}  // namespace orvane::decoders
