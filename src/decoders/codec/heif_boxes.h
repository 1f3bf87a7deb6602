#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>

// Walking the boxes of a HEIF (ISO base media) file held in memory.
namespace orvane::decoders::heif {

struct Box {
    qsizetype start = 0;    // first byte of the box
    qsizetype content = 0;  // first byte after the header
    qsizetype end = 0;      // one past the last byte
    QByteArray type;
};

// Big-endian fields; the caller has checked that they lie within the data.
uint32_t u32(const QByteArray& data, qsizetype at);
uint16_t u16(const QByteArray& data, qsizetype at);

// The boxes in [from, to); stops at the first one that does not fit.
std::vector<Box> children(const QByteArray& data, qsizetype from, qsizetype to);

// The first box of that type, or null.
const Box* find(const std::vector<Box>& boxes, const char* type);

// The boxes inside the "meta" box of a HEIF file; none when the bytes are no HEIF file.
std::vector<Box> meta_boxes(const QByteArray& data);

// The primary item's id from the "pitm" box among the meta boxes.
std::optional<uint32_t> primary_item(const QByteArray& data, const std::vector<Box>& meta);

}  // namespace orvane::decoders::heif
