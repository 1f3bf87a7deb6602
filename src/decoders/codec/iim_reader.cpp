/*
 * Walks a chain of IPTC/NAA fields, joining every 8:10 payload into the image data and keeping the
 * other fields by record and dataset, with the first occurrence winning. Width (3:20), height
 * (3:30), compression (3:120) and layer count (3:60) must all be present. Compression 5 hands the
 * data to libvips as a JPEG stream. Compression 1 copies one or three 8-bit layers straight into a
 * frame after size and length checks.
 */
#include "decoders/codec/iim_reader.h"

#include <map>

#include "decoders/codec/byte_reader.h"
#include "decoders/codec/codec_errors.h"

namespace orvane::decoders {

namespace {

constexpr std::uint8_t TAG_MARKER = 0x1C;
constexpr int COMPRESSION_RAW = 1, COMPRESSION_JPEG = 5;
constexpr std::uint32_t MAX_SIDE = 65535;

struct Field {
    std::uint8_t record = 0, dataset = 0;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// One record: 0x1C, record, dataset, then a 2-byte size or an extended size of up to 4 bytes.
bool next_field(ByteReader& in, Field* field) {
    if (in.remaining() == 0) return false;
    const std::uint8_t marker = in.u8();
    field->record = in.u8();
    field->dataset = in.u8();
    // The marker and the record must both be valid; record numbers run from 1 to 9.
    if (marker != TAG_MARKER || field->record < 1 || field->record > 9)
        in.fail("registro inválido");
    std::size_t size = in.u16be();
    // With the high bit set, the low 15 bits give how many following bytes hold the real size,
    // big-endian. 0x8004 then 00 01 00 00 means 65536 bytes.
    if (size & 0x8000) {
        const std::size_t count = size & 0x7FFF;
        if (count > 4) in.fail("tamanho de campo inválido");
        size = 0;
        for (std::size_t i = 0; i < count; ++i) size = (size << 8) | in.u8();
    }
    field->size = size;
    field->data = in.take(size);
    return true;
}

std::uint32_t big_endian_int(const Field& field) {
    std::uint32_t value = 0;
    // Reads at most the first four bytes, big-endian; an empty field gives 0.
    for (std::size_t i = 0; i < field.size && i < 4; ++i) value = (value << 8) | field.data[i];
    return value;
}

}  // namespace

bool looks_like_iim(const QByteArray& head) {
    // Five bytes is the smallest field header: marker, record, dataset and a 2-byte size.
    return head.size() >= 5 && quint8(head[0]) == TAG_MARKER && quint8(head[1]) >= 1 &&
           quint8(head[1]) <= 9;
}

FrameSet decode_iim(const QByteArray& bytes) {
    ByteReader in(bytes, "IIM");
    std::map<int, Field> fields;
    QByteArray image_data;
    Field field;
    while (next_field(in, &field)) {
        // Record 8, dataset 10 gives key 2058.
        const int key = field.record * 256 + field.dataset;
        if (key == 8 * 256 + 10)
            image_data.append(reinterpret_cast<const char*>(field.data), qsizetype(field.size));
        else
            fields.emplace(key, field);
    }
    auto find = [&](int record, int dataset) -> const Field& {
        const auto it = fields.find(record * 256 + dataset);
        if (it == fields.end()) in.fail("campo de imagem ausente");
        return it->second;
    };
    const std::uint32_t width = big_endian_int(find(3, 20));
    const std::uint32_t height = big_endian_int(find(3, 30));
    const std::uint32_t compression = big_endian_int(find(3, 120));
    const Field& layers_field = find(3, 60);
    if (layers_field.size < 2) in.fail("campo de camadas inválido");
    // Only the first byte of the field is read as the layer count.
    const int layers = layers_field.data[0];
    if (image_data.isEmpty()) in.fail("sem dados de imagem");

    // The JPEG path skips the width, height and layer checks below and keeps whatever size the
    // stream itself states.
    if (compression == COMPRESSION_JPEG) {
        try {
            return frame_set_from_buffer(image_data.constData(), std::size_t(image_data.size()));
        } catch (const vips::VError& error) {
            in.fail(codec_error_text(error).toUtf8().constData());
        }
    }
    // Any compression other than 1 or 5 is refused.
    if (compression != COMPRESSION_RAW) in.fail("compressão desconhecida");
    if (width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE)
        in.fail("tamanho inválido");
    if (layers != 1 && layers != 3) in.fail("camadas não suportadas");
    FrameSet set;
    set.width = int(width);
    set.height = int(height);
    set.channels = layers;
    // Raw data shorter than one frame counts as truncated; extra trailing bytes are dropped by the
    // copy below.
    if (std::size_t(image_data.size()) < set.frame_bytes()) in.truncated();
    const auto* data = reinterpret_cast<const std::uint8_t*>(image_data.constData());
    // A single frame with a duration of 0.
    set.frames.push_back({std::vector<std::uint8_t>(data, data + set.frame_bytes()), 0});
    return set;
}

}  // namespace orvane::decoders
