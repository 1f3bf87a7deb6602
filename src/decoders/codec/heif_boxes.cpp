/*
 * Reads the ISO base media box structure of a HEIF file held in memory. children splits a byte
 * range into boxes and find picks one by type. meta_boxes descends from the top level into the
 * meta box, and primary_item reads the primary item id from pitm.
 */
#include "decoders/codec/heif_boxes.h"

namespace orvane::decoders::heif {

uint32_t u32(const QByteArray& data, qsizetype at) {
    return (uint32_t(uint8_t(data[at])) << 24) | (uint32_t(uint8_t(data[at + 1])) << 16) |
           (uint32_t(uint8_t(data[at + 2])) << 8) | uint32_t(uint8_t(data[at + 3]));
}
uint16_t u16(const QByteArray& data, qsizetype at) {
    return uint16_t((uint8_t(data[at]) << 8) | uint8_t(data[at + 1]));
}

// The boxes in [from, to); stops at the first one that does not fit.
std::vector<Box> children(const QByteArray& data, qsizetype from, qsizetype to) {
    std::vector<Box> boxes;
    qsizetype at = from;
    while (at + 8 <= to) {
        quint64 size = u32(data, at);
        qsizetype header = 8;
        // A size of 1 means a 64-bit size follows the type, making the header 16 bytes; a size of
        // 0 means the box runs to the end of the range.
        if (size == 1) {
            if (at + 16 > to) break;
            size = (quint64(u32(data, at + 8)) << 32) | u32(data, at + 12);
            header = 16;
        } else if (size == 0) {
            size = quint64(to - at);
        }
        // A 24-byte box at 100 gives start 100, content 108 and end 124; a size smaller than its
        // header or reaching past `to` ends the walk.
        if (size < quint64(header) || size > quint64(to - at)) break;
        boxes.push_back({at, at + header, at + qsizetype(size), data.mid(at + 4, 4)});
        at += qsizetype(size);
    }
    return boxes;
}

const Box* find(const std::vector<Box>& boxes, const char* type) {
    for (const Box& box : boxes)
        if (box.type == type) return &box;
    return nullptr;
}

// The boxes inside the "meta" box of a HEIF file; none when the bytes are no HEIF file.
std::vector<Box> meta_boxes(const QByteArray& data) {
    const std::vector<Box> top = children(data, 0, data.size());
    if (top.empty() || top.front().type != "ftyp") return {};
    const Box* meta = find(top, "meta");
    if (!meta || meta->content + 4 > meta->end) return {};
    return children(data, meta->content + 4, meta->end);
}

std::optional<uint32_t> primary_item(const QByteArray& data, const std::vector<Box>& meta) {
    const Box* pitm = find(meta, "pitm");
    if (!pitm || pitm->content + 6 > pitm->end) return std::nullopt;
    // pitm holds a version byte and three flag bytes, then a 16-bit item id for version 0 or a
    // 32-bit one otherwise.
    const bool wide = uint8_t(data[pitm->content]) != 0;
    if (wide && pitm->content + 8 > pitm->end) return std::nullopt;
    return wide ? u32(data, pitm->content + 4) : u16(data, pitm->content + 4);
}

}  // namespace orvane::decoders::heif
