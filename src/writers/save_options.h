#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "decoders/codec/vips.h"

namespace orvane::viewer {

// Encoder settings of one save. Unset fields keep the writer's defaults.
struct SaveOptions {
    std::optional<int> quality;     // JPEG, WEBP, AVIF, HEIF, JXL
    bool optimize_coding = false;   // JPEG: optimised entropy coding
    std::optional<bool> subsample;  // JPEG: chroma subsampling on (4:2:0) or off (4:4:4)
    bool optimize_size = false;     // PNG: the strongest compression
    bool lzw = false;               // TIFF
    // TIFF in place: the source's own compression, predictor and resolution.
    std::optional<VipsForeignTiffCompression> tiff_compression;
    std::optional<VipsForeignTiffPredictor> tiff_predictor;
    std::optional<int> tiff_bitdepth;  // 1 for a bilevel picture (a fax)
    struct Resolution {
        double x_per_mm = 0, y_per_mm = 0;
        bool inches = true;  // the unit the file states (else centimetres)
    };
    std::optional<Resolution> resolution;
    bool strip = false;          // write no metadata at all (EXIF, XMP, ICC profile)
    bool rle = true;             // TGA
    std::vector<int> ico_sizes;  // ICO: one square entry per size
};

// The image to encode (possibly converted) and the fixed settings of a "save as" in that format.
struct SavePlan {
    vips::VImage image;
    SaveOptions options;
};

// The settings of a copy in one of the 14 save formats, for an 8-bit RGB or RGBA image: JPEG and
// PDF flattened onto white, GIF reduced to at most 256 colours (with its alpha), ICO centred on a
// transparent square of at most 256 pixels with every standard size not larger than it.
SavePlan save_options(const QString& format, const vips::VImage& image);

}  // namespace orvane::viewer
