#pragma once

#include <QIODevice>

#include "decoders/sample_array.h"

namespace orvane::decoders {

// The flattened composite of a Photoshop document (PSD or its large variant PSB), read straight
// from the image data section after skipping the colour mode data, the image resources and the
// layer section by their lengths. Layers are never interpreted.
struct PsdComposite {
    SampleArray pixels;  // 8-bit: height x width (grey) or height x width x 2, 3 or 4
    bool psb = false;
    int depth = 8;  // bits per channel as stored: 1, 8, 16 or 32
    int width = 0;  // the document's size; the arrays are smaller when reduced
    int height = 0;
    bool reduced = false;  // the arrays were averaged down to come within the display limit
    int mode = 3;  // colour mode: 0 bitmap, 1 grey, 2 indexed, 3 RGB, 4 CMYK, 8 duotone, 9 Lab
    bool alpha = false;  // a plane beyond the colour planes is kept as alpha
    QByteArray icc;      // the embedded ICC profile (image resource 1039), empty when none
    // CMYK documents with a profile: the ink of each plane (0 none, 255 full) as height x width x
    // 4 (or 5 with alpha), for colour management; empty otherwise.
    SampleArray cmyk_ink;
};

// True when the file starts with the Photoshop signature, whatever its extension.
bool is_photoshop_file(const QString& path);

// Reads the composite from a device positioned at the start of the file. Throws LoadError with
// "não é PSD" for a wrong signature and with a short text for any other fault.
PsdComposite read_psd_composite(QIODevice& device);

}  // namespace orvane::decoders
