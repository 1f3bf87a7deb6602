/*
 * Reads the box tree of a HEIF file's "meta" box (iprp, then ipco for the properties and ipma for
 * which item uses which) to list the rotation, mirror and clean-aperture properties tied to the
 * primary item, in association order. heif_primary_transforms and heif_without_transforms walk the
 * same meta, iprp and ipco path. The first yields the list that apply_heif_transforms later
 * applies to a decoded image. The second renames those properties in place so a decoder passes
 * over them. clean_aperture_rect turns an aperture's fractions into pixel bounds, and
 * widened_limited_grey stretches limited-range 16-bit samples to the full range.
 */
#include "decoders/codec/heif_transforms.h"

#include <cmath>
#include <map>

#include "decoders/codec/heif_boxes.h"

namespace orvane::decoders {
namespace {

using namespace heif;

// Item id -> the 1-based indexes of its properties, in association order ("ipma" boxes).
std::map<uint32_t, std::vector<int>> associations(const QByteArray& data,
                                                  const std::vector<Box>& iprp) {
    std::map<uint32_t, std::vector<int>> out;
    for (const Box& ipma : iprp) {
        // ipma is a full box: byte 0 is the version and bytes 1 to 3 are the flags, so byte 3
        // holds the low flag bits. A 4-byte entry count follows, so fewer than 8 content bytes
        // cannot hold a header and the box is skipped.
        if (ipma.type != "ipma" || ipma.content + 8 > ipma.end) continue;
        const int version = uint8_t(data[ipma.content]);
        // Flag bit 0 set means each association takes 2 bytes with a 15-bit index; clear means 1
        // byte with a 7-bit index. The top bit, masked off when the index is stored, is not an
        // index bit.
        const bool wide_index = (uint8_t(data[ipma.content + 3]) & 1) != 0;
        const uint32_t entries = u32(data, ipma.content + 4);
        qsizetype at = ipma.content + 8;
        for (uint32_t e = 0; e < entries; ++e) {
            const int id_bytes = version < 1 ? 2 : 4;
            // A cut entry ends all parsing: the map built so far, including items from earlier
            // ipma boxes, is returned as it stands.
            if (at + id_bytes + 1 > ipma.end) return out;
            const uint32_t item = version < 1 ? u16(data, at) : u32(data, at);
            const int count = uint8_t(data[at + id_bytes]);
            at += id_bytes + 1;
            const int index_bytes = wide_index ? 2 : 1;
            // Checks the whole list of count indexes at once, so no index is read past the box
            // end; 3 wide indexes need 6 bytes.
            if (at + qsizetype(count) * index_bytes > ipma.end) return out;
            // operator[] appends to an existing list, so an item id repeated across entries or
            // boxes gets one list with all its indexes in order.
            std::vector<int>& list = out[item];
            for (int i = 0; i < count; ++i, at += index_bytes)
                list.push_back(wide_index ? (u16(data, at) & 0x7fff) : (uint8_t(data[at]) & 0x7f));
        }
    }
    return out;
}

// Yields a transform only for irot, imir or clap boxes with enough payload; any other property, or
// a shorter one, gives nullopt.
std::optional<HeifTransform> transform_of(const QByteArray& data, const Box& property) {
    HeifTransform t;
    const qsizetype size = property.end - property.content;
    if (property.type == "irot" && size >= 1) {
        t.kind = HeifTransform::Kind::Rotation;
        // Only the low two bits count: a byte of 3 gives three anticlockwise quarter turns, and 5
        // gives one.
        t.quarter_turns = uint8_t(data[property.content]) & 3;
        return t;
    }
    if (property.type == "imir" && size >= 1) {
        t.kind = HeifTransform::Kind::Mirror;
        // Axis 0 swaps top and bottom, axis 1 left and right (as libheif and the suites read it).
        t.top_to_bottom = (uint8_t(data[property.content]) & 1) == 0;
        return t;
    }
    // clap holds eight 32-bit fields (width, height, horizontal and vertical offset, each as
    // numerator then denominator), 32 bytes in all.
    if (property.type == "clap" && size >= 32) {
        t.kind = HeifTransform::Kind::CleanAperture;
        for (int i = 0; i < 8; ++i) {
            const uint32_t raw = u32(data, property.content + 4 * i);
            // The offsets' numerators are signed; the rest are unsigned.
            t.aperture[i] = (i == 4 || i == 6) ? int64_t(int32_t(raw)) : int64_t(raw);
        }
        return t;
    }
    return std::nullopt;
}

}  // namespace

std::vector<HeifTransform> heif_primary_transforms(const QByteArray& head) {
    const std::vector<Box> meta = meta_boxes(head);
    const std::optional<uint32_t> primary = primary_item(head, meta);
    const Box* iprp = find(meta, "iprp");
    // Without a primary item or an iprp box there is nothing to associate, so no transforms are
    // reported.
    if (!primary || !iprp) return {};
    const std::vector<Box> inside = children(head, iprp->content, iprp->end);
    const Box* ipco = find(inside, "ipco");
    if (!ipco) return {};
    const std::vector<Box> properties = children(head, ipco->content, ipco->end);
    std::vector<HeifTransform> out;
    // Every child of iprp is passed in, but associations reads only the ipma boxes among them.
    const std::map<uint32_t, std::vector<int>> all = associations(head, inside);
    const auto mine = all.find(*primary);
    if (mine == all.end()) return {};
    for (int index : mine->second) {
        // Indexes are 1-based into ipco's children: 3 picks properties[2], and 0 (no property) or
        // one past the count is skipped.
        if (index < 1 || index > int(properties.size())) continue;
        if (auto t = transform_of(head, properties[size_t(index - 1)])) out.push_back(*t);
    }
    return out;
}

std::optional<QByteArray> heif_without_transforms(const QByteArray& file) {
    const std::vector<Box> meta = meta_boxes(file);
    const Box* iprp = find(meta, "iprp");
    if (!iprp) return std::nullopt;
    const std::vector<Box> inside = children(file, iprp->content, iprp->end);
    const Box* ipco = find(inside, "ipco");
    if (!ipco) return std::nullopt;
    // The copy is edited, so the caller's bytes stay untouched.
    QByteArray out = file;
    bool changed = false;
    // Every transform property in ipco is renamed, whichever item it belongs to.
    for (const Box& property : children(file, ipco->content, ipco->end)) {
        if (property.type != "irot" && property.type != "imir" && property.type != "clap") continue;
        // A box starts with a 4-byte size and then a 4-byte type; overwriting only the type keeps
        // the length, so every offset into the file stays valid.
        out.replace(property.start + 4, 4, "free");
        changed = true;
    }
    // nullopt tells the caller the original bytes need no rewrite.
    if (!changed) return std::nullopt;
    return out;
}

QRect clean_aperture_rect(const HeifTransform& t, int width, int height) {
    const int64_t* a = t.aperture;
    // A zero or negative denominator cannot give a fraction, so the result is an empty rectangle
    // and no crop happens.
    if (a[1] <= 0 || a[3] <= 0 || a[5] <= 0 || a[7] <= 0) return {};
    // A first column half-way between two is rounded up, as the suites' crops are made.
    const auto span = [](double size, double offset, int whole, int& first, int& last) {
        // Centres the span and shifts it by the offset. With whole 100, size 50 and offset 0:
        // floor(49.5 − 24.5 + 0.5) = 25 and last = 74, which keeps columns 25 to 74, 50 wide.
        first = int(std::floor(offset + (whole - 1) / 2.0 - (size - 1) / 2.0 + 0.5));
        last = int(std::lround(size - 1 + first));
    };
    int left = 0, right = 0, top = 0, bottom = 0;
    span(double(a[0]) / a[1], double(a[4]) / a[5], width, left, right);
    span(double(a[2]) / a[3], double(a[6]) / a[7], height, top, bottom);
    // QRect from two points is inclusive of both. Intersecting with the picture clips an
    // overhanging aperture and leaves it empty when it lies wholly outside.
    return QRect(QPoint(left, top), QPoint(right, bottom)).intersected(QRect(0, 0, width, height));
}

bool heif_turns(const std::vector<HeifTransform>& transforms) {
    // Any rotation or mirror counts, even a rotation of zero quarter turns.
    for (const HeifTransform& t : transforms)
        if (t.kind != HeifTransform::Kind::CleanAperture) return true;
    return false;
}

vips::VImage apply_heif_transforms(vips::VImage image,
                                   const std::vector<HeifTransform>& transforms) {
    for (const HeifTransform& t : transforms) {
        switch (t.kind) {
            case HeifTransform::Kind::CleanAperture: {
                const QRect keep = clean_aperture_rect(t, image.width(), image.height());
                // An empty rect or one covering the whole picture leaves the image as it is.
                if (!keep.isEmpty() && keep.size() != QSize(image.width(), image.height()))
                    image = image.crop(keep.x(), keep.y(), keep.width(), keep.height());
                break;
            }
            case HeifTransform::Kind::Rotation: {
                // libvips angles turn clockwise, so k anticlockwise quarter turns map to (4 − k)
                // clockwise ones: 1 becomes D270 and 3 becomes D90.
                static constexpr VipsAngle anticlockwise[] = {VIPS_ANGLE_D0, VIPS_ANGLE_D270,
                                                              VIPS_ANGLE_D180, VIPS_ANGLE_D90};
                if (t.quarter_turns != 0) image = image.rot(anticlockwise[t.quarter_turns]);
                break;
            }
            case HeifTransform::Kind::Mirror:
                // A top-to-bottom swap is libvips' vertical flip; otherwise left and right swap.
                image = image.flip(t.top_to_bottom ? VIPS_DIRECTION_VERTICAL
                                                   : VIPS_DIRECTION_HORIZONTAL);
                break;
        }
    }
    return image;
}

// The samples, scaled to 16 bits, widened from the limited to the full range.
vips::VImage widened_limited_grey(const vips::VImage& image) {
    // Only 16-bit images with at least three bands are widened; anything else comes back
    // unchanged.
    if (image.format() != VIPS_FORMAT_USHORT || image.bands() < 3) return image;
    // Black 4096 and white 60160 are the limited-range ends scaled to 16 bits, so gain is 65535 /
    // 56064 ≈ 1.169, and 4096 maps to 0 and 60160 to 65535.
    constexpr double BLACK = 16 << 8, WHITE = 235 << 8;
    const double gain = 65535.0 / (WHITE - BLACK);
    vips::VImage colour = image.extract_band(0, vips::VImage::option()->set("n", 3))
                              .linear(gain, -BLACK * gain)
                              .cast(VIPS_FORMAT_USHORT);  // clips to 0..65535
    // Bands after the third, such as alpha, are rejoined unscaled.
    if (image.bands() > 3)
        colour = colour.bandjoin(
            image.extract_band(3, vips::VImage::option()->set("n", image.bands() - 3)));
    // Restores the input's interpretation, which the band arithmetic need not keep.
    return colour.copy(vips::VImage::option()->set("interpretation", image.interpretation()));
}

}  // namespace orvane::decoders
