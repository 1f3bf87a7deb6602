#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "decoders/codec/codec_image.h"
#include "decoders/codec/heif_transforms.h"
#include "decoders/codec/stored_depth.h"

namespace orvane::decoders {

// Where the pixels come from; frames are loaded again from here.
struct CodecImage::Source {
    QString path;
    std::shared_ptr<const QByteArray> bytes;
    QString magick_format;  // forced ImageMagick reader ("TGA"), empty for content sniffing
    QString loader;         // vips loader nickname chosen for the file
    bool own = false;       // pixels made by one of our own readers
    bool own_animated = false;
    vips::VImage own_image;                      // every frame of an own image, stacked vertically
    StoredDepth stored;                          // the depth the file's header records
    std::vector<HeifTransform> heif_transforms;  // crop, turn and mirror of a HEIF container
    bool grey_to_expand = false;  // deep limited-range grey that libheif hands on unexpanded
};

}  // namespace orvane::decoders
