#pragma once

#include <QByteArray>
#include <QString>
#include "decoders/codec/vips.h"

namespace orvane::decoders {

// A camera RAW file read by the RAW helper program (LibRaw runs there, under the helper limits,
// stopped by the decode's cancel flag). Every failure throws LoadError.
struct RawSensor {
    int width = 0;  // the sensor image, before turning
    int height = 0;
    int flip = 0;  // LibRaw's orientation: 0 none, 3 half turn, 5 and 6 quarter turns
};

struct RawPreview {
    RawSensor sensor;
    QByteArray jpeg;      // the camera's embedded JPEG, when it has one
    vips::VImage bitmap;  // else its 8-bit RGB (or grey) bitmap preview
    QString error;        // why there is neither (the file itself opened)
};

struct RawDeveloped {
    RawSensor sensor;
    vips::VImage image;  // the sensor data with the camera's white balance, 8-bit RGB, upright
};

RawPreview read_raw_preview(const QString& path);
RawDeveloped develop_raw(const QString& path);

// Turns an image by a LibRaw flip value: 3 half turn, 5 quarter turn counter-clockwise,
// 6 quarter turn clockwise; any other value leaves it as it is.
vips::VImage turn_by_flip(const vips::VImage& image, int flip);

}  // namespace orvane::decoders
