#pragma once

#include <functional>

#include "decoders/codec/vips.h"

namespace orvane::viewer {

// A change of the pixels saved in place with the view's turn: apply receives the picture as the
// view shows it (its EXIF orientation and the view's turn applied) and returns the new picture,
// with as many bands of the same kind (a crop, a resample). An edit that reduces the picture may
// allow a shrink: the file is then read reduced by up to that whole factor where its reader can
// (a JPEG by its DCT scales), which saves decoding all of it.
struct PixelEdit {
    std::function<vips::VImage(const vips::VImage&)> apply;
    int shrink = 1;

    explicit operator bool() const { return bool(apply); }
};

}  // namespace orvane::viewer
