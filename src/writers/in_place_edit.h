#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include "decoders/codec/vips.h"
#include "writers/in_place_save.h"

namespace orvane::viewer {

// Crops the file at path in place to rect, given in the image as the view shows it (its EXIF
// orientation applied, then the view's rotation and mirrors), which the file then holds. A JPEG
// whose crop starts on its block grid is cropped in its compressed form, every marker kept (its
// EXIF orientation too when the view is not turned); otherwise the file is decoded and encoded
// again as a turn in place is (save_in_place). A link is followed: its target is replaced. Atomic;
// SaveError on any failure, the file then untouched.
SaveRoute save_cropped(const QString& path, const QRect& rect, int rotation, bool flip_h,
                       bool flip_v, bool allow_lossless = true);

// Resizes the file at path in place to size (as the view shows it, the view's turn applied),
// resampled by resample(); encoded again as a turn in place is (save_in_place), a link followed.
void save_resized(const QString& path, QSize size, int rotation, bool flip_h, bool flip_v);

// image resampled to size with a Lanczos 3 kernel (alpha premultiplied meanwhile); the colour
// profile and metadata stay attached.
vips::VImage resample(const vips::VImage& image, QSize size);

}  // namespace orvane::viewer
