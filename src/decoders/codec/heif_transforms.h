#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <vips/vips8>

#include <QByteArray>
#include <QRect>

namespace orvane::decoders {

// One of the transforms a HEIF container (HEIC, AVIF) asks for on its primary image: a clean
// aperture (crop), a rotation, a mirror. They apply in the order the file associates them.
struct HeifTransform {
    enum class Kind { CleanAperture, Rotation, Mirror };
    Kind kind = Kind::Rotation;
    int quarter_turns = 0;       // rotation: anticlockwise, 0 to 3
    bool top_to_bottom = false;  // mirror: top and bottom swap (else left and right)
    int64_t aperture[8] = {};    // clean aperture: width, height, x and y offset as n/d pairs
};

// The primary image's transforms, from the first bytes of a HEIF file (enough to hold its
// "meta" box); none when there are none or the bytes are no HEIF file.
std::vector<HeifTransform> heif_primary_transforms(const QByteArray& head);

// The bytes with every crop, turn and mirror property renamed to a box readers pass over (sizes
// and offsets stay), so that the image decodes as stored and the transforms can be applied here;
// nothing when there is none. libvips' HEIF loader here fails on a transform that changes the
// picture's size, and applies the others behind our back.
std::optional<QByteArray> heif_without_transforms(const QByteArray& file);

// The part of a width x height picture a clean aperture keeps (centred, offsets from the
// centre), clipped to the picture; empty when the aperture holds no pixel of it.
QRect clean_aperture_rect(const HeifTransform& aperture, int width, int height);

// True when the transforms turn or mirror the picture (an EXIF orientation must then not).
bool heif_turns(const std::vector<HeifTransform>& transforms);

// The picture with the transforms applied in their order.
vips::VImage apply_heif_transforms(vips::VImage image,
                                   const std::vector<HeifTransform>& transforms);

// 10- and 12-bit limited-range grey as libheif here hands it on (turned into 16-bit RGB without
// widening the range, which its 8-bit path does), widened to the full range. Alpha stays.
vips::VImage widened_limited_grey(const vips::VImage& image);

}  // namespace orvane::decoders
