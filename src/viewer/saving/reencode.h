#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

#include "decoders/codec/vips.h"

namespace orvane::viewer {

// The whole file at path; SaveError when it cannot be read.
QByteArray read_file(const QString& path);
// Replaces the file at path with bytes (through a temporary file and one rename).
void write_bytes_atomically(const QString& path, const QByteArray& bytes);
// image turned by the view's rotation (0, 90, 180, 270 clockwise), then mirrored.
vips::VImage turned(vips::VImage image, int rotation, bool flip_h, bool flip_v);

// Writes the file at path (whose contents are bytes) again in the format of its content: decoded,
// its EXIF orientation applied, turned as the view shows it, then changed by edit (nothing when
// empty), and encoded with the file's own settings (a JPEG with the quality of its tables and its
// chroma subsampling); the EXIF orientation becomes 1, the ICC profile, the other metadata and the
// pixel layout are kept. The file is replaced atomically; SaveError on any failure. An edit that
// reduces the image may allow a shrink: the file is then read reduced by up to that whole factor
// where its reader can (a JPEG by its DCT scales), which saves decoding all of it.
void reencode_in_place(const QString& path, const QByteArray& bytes, int rotation, bool flip_h,
                       bool flip_v,
                       const std::function<vips::VImage(const vips::VImage&)>& edit = {},
                       int shrink = 1);

}  // namespace orvane::viewer
