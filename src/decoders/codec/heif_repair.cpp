/*
 * Works on the boxes inside a HEIF file's meta box along two paths. heif_primary_jpeg maps item
 * ids to types from iinf and, when the primary item is a JPEG, gathers its extents from iloc.
 * repaired_heif_head renames the type of each iref reference from a metadata item to another
 * non-image item, so that libheif skips it. Both return nothing when a needed box is missing or
 * out of range.
 */
#include "decoders/codec/heif_repair.h"

#include "decoders/codec/heif_boxes.h"

#include <cstdint>
#include <map>
#include <set>

#include <QSet>

namespace orvane::decoders {
namespace {

using namespace heif;

// Item id -> item type, from the "iinf" box (item info entries of version 2 and 3).
std::map<uint32_t, QByteArray> item_types(const QByteArray& data, const Box& iinf) {
    std::map<uint32_t, QByteArray> types;
    if (iinf.content + 4 > iinf.end) return types;
    const int version = uint8_t(data[iinf.content]);
    // iinf is a full box whose entry count is 16 bits in version 0 and 32 bits otherwise; the infe
    // boxes follow it.
    const qsizetype entries = iinf.content + 4 + (version == 0 ? 2 : 4);
    for (const Box& infe : children(data, entries, iinf.end)) {
        if (infe.type != "infe" || infe.content + 4 > infe.end) continue;
        const int infe_version = uint8_t(data[infe.content]);
        const qsizetype at = infe.content + 4;
        // After version and flags, an infe of version 2 holds a 16-bit id, a 16-bit protection
        // index and the 4-byte type. Version 3 widens the id to 32 bits, so the type sits at +6.
        // Other versions are not recorded.
        if (infe_version == 2 && at + 8 <= infe.end)
            types[u16(data, at)] = data.mid(at + 4, 4);
        else if (infe_version == 3 && at + 10 <= infe.end)
            types[u32(data, at)] = data.mid(at + 6, 4);
    }
    return types;
}

// The type given to a reference libheif must not follow.
constexpr char IGNORED_REFERENCE[] = "ignr";

bool is_image_type(const QByteArray& type) {
    static const QSet<QByteArray> images = {"hvc1", "hev1", "av01", "grid", "iden", "iovl",
                                            "jpeg", "avc1", "unci", "j2k1", "vvc1"};
    return images.contains(type);
}

// A big-endian unsigned field of 0, 2, 4 or 8 bytes (an "iloc" size field); false past the end.
bool read_field(const QByteArray& data, qsizetype& at, qsizetype end, int bytes, quint64& value) {
    if (bytes != 0 && bytes != 2 && bytes != 4 && bytes != 8) return false;
    if (at + bytes > end) return false;
    value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | uint8_t(data[at + i]);
    at += bytes;
    return true;
}

// The extents of one item in the "iloc" box (stored in the file itself), appended to `out`.
bool item_data(const QByteArray& data, const Box& iloc, uint32_t item, QByteArray& out) {
    qsizetype at = iloc.content;
    if (at + 8 > iloc.end) return false;
    const int version = uint8_t(data[at]);
    if (version > 2) return false;
    // The size nibbles give each field's byte count, and the index size is present only from
    // version 1. The item count and item ids are 16 bits before version 2 and 32 bits from it.
    const int offset_size = uint8_t(data[at + 4]) >> 4, length_size = uint8_t(data[at + 4]) & 15;
    const int base_size = uint8_t(data[at + 5]) >> 4;
    const int index_size = version == 0 ? 0 : uint8_t(data[at + 5]) & 15;
    at += 6;
    quint64 count = 0;
    if (!read_field(data, at, iloc.end, version < 2 ? 2 : 4, count)) return false;
    for (quint64 i = 0; i < count; ++i) {
        quint64 id = 0, method = 0, reference = 0, base = 0, extents = 0;
        if (!read_field(data, at, iloc.end, version < 2 ? 2 : 4, id)) return false;
        if (version > 0 && !read_field(data, at, iloc.end, 2, method)) return false;
        if (!read_field(data, at, iloc.end, 2, reference) ||
            !read_field(data, at, iloc.end, base_size, base) ||
            !read_field(data, at, iloc.end, 2, extents))
            return false;
        for (quint64 e = 0; e < extents; ++e) {
            quint64 index = 0, offset = 0, length = 0;
            if (!read_field(data, at, iloc.end, index_size, index) ||
                !read_field(data, at, iloc.end, offset_size, offset) ||
                !read_field(data, at, iloc.end, length_size, length))
                return false;
            // Every item's extents are read even when it is not the one asked for, since the
            // fields carry no sizes to skip by.
            if (id != item) continue;
            if ((method & 15) != 0 || reference != 0) return false;  // only data in this file
            const quint64 from = base + offset;
            // Length is compared with what is left after `from`, so from + length is never formed.
            // With base 0, offset 1000 and length 500 the bytes [1000, 1500) are taken, and length
            // 0 takes everything to the end.
            if (from > quint64(data.size()) || length > quint64(data.size()) - from) return false;
            out.append(data.mid(qsizetype(from),
                                length ? qsizetype(length) : data.size() - qsizetype(from)));
        }
        // The item's own entry ends the search: it succeeds only when some extent gave bytes.
        if (id == item) return !out.isEmpty();
    }
    return false;
}

}  // namespace

std::optional<QByteArray> heif_primary_jpeg(const QByteArray& file) {
    const std::vector<Box> boxes = meta_boxes(file);
    const Box* iinf = find(boxes, "iinf");
    const Box* iloc = find(boxes, "iloc");
    const std::optional<uint32_t> pitm = primary_item(file, boxes);
    if (!pitm || !iinf || !iloc) return std::nullopt;
    const uint32_t primary = *pitm;
    const std::map<uint32_t, QByteArray> types = item_types(file, *iinf);
    const auto type = types.find(primary);
    if (type == types.end() || type->second != "jpeg") return std::nullopt;
    QByteArray jpeg;
    // A JPEG stream starts with the SOI marker FF D8; anything else is not returned.
    if (!item_data(file, *iloc, primary, jpeg) || !jpeg.startsWith("\xff\xd8")) return std::nullopt;
    return jpeg;
}

std::optional<QByteArray> repaired_heif_head(const QByteArray& head) {
    const std::vector<Box> boxes = meta_boxes(head);
    const Box* iinf = find(boxes, "iinf");
    const Box* iref = find(boxes, "iref");
    if (!iinf || !iref) return std::nullopt;
    const std::map<uint32_t, QByteArray> types = item_types(head, *iinf);
    const auto is_image = [&types](uint32_t id) {
        const auto it = types.find(id);
        return it != types.end() && is_image_type(it->second);
    };

    QByteArray out = head;
    bool changed = false;
    if (iref->content + 4 > iref->end) return std::nullopt;
    // iref version 0 uses 16-bit item ids and other versions 32-bit ones. Each child box is one
    // reference: the from-id, a 16-bit count, then the target ids.
    const bool wide = uint8_t(head[iref->content]) != 0;
    const int id_bytes = wide ? 4 : 2;
    for (const Box& ref : children(head, iref->content + 4, iref->end)) {
        const qsizetype at = ref.content;
        if (at + id_bytes + 2 > ref.end) continue;
        const uint32_t from = wide ? u32(head, at) : u16(head, at);
        // A reference from an item missing from iinf is left alone, as is one from an image item.
        if (types.count(from) == 0 || is_image(from)) continue;  // only metadata items
        const int count = u16(head, at + id_bytes);
        bool stray = false;
        for (int i = 0; i < count; ++i) {
            const qsizetype target_at = at + id_bytes + 2 + qsizetype(i) * id_bytes;
            if (target_at + id_bytes > ref.end) break;
            const uint32_t target = wide ? u32(head, target_at) : u16(head, target_at);
            // For example, an Exif item referring to the primary hvc1 item and to a tmap item is
            // stray, because tmap is known but not in the image list.
            stray = stray || (types.count(target) != 0 && !is_image(target));
        }
        if (!stray) continue;
        // libheif reads the references one after another without their sizes, so none can
        // shrink; the reference gets a type no reader knows and is passed over whole.
        out.replace(ref.start + 4, 4, IGNORED_REFERENCE);
        changed = true;
    }
    if (!changed) return std::nullopt;
    return out;
}

}  // namespace orvane::decoders
