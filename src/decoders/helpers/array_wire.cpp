/*
 * Converts a SampleArray to and from the byte form that helper programs send back. pack_array
 * writes the header and copies the samples unchanged. unpack_array checks the header and every
 * size against the bytes present before it allocates, then copies the samples into a new array.
 */
#include "decoders/helpers/array_wire.h"

#include <cstring>

#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

// Bytes go out lowest first, whatever the host's byte order.
void put64(QByteArray& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.append(char((v >> (8 * i)) & 0xff));
}

std::uint64_t get64(const QByteArray& in, qsizetype at) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | std::uint8_t(in[at + i]);
    return v;
}

}  // namespace

QByteArray pack_array(const SampleArray& array) {
    QByteArray out("OSA2");
    put64(out, std::uint64_t(array.type()));
    put64(out, array.shape().size());
    for (std::size_t d : array.shape()) put64(out, d);
    put64(out, array.original_width());
    put64(out, array.original_height());
    out.append(reinterpret_cast<const char*>(array.bytes()), qsizetype(array.byte_size()));
    return out;
}

SampleArray unpack_array(const QByteArray& bytes) {
    const auto bad = [] { return LoadError(QStringLiteral("resposta inválida do decodificador")); };
    // 20 bytes is the tag plus the type and dimension-count fields.
    if (bytes.size() < 20 || !bytes.startsWith("OSA2")) throw bad();
    const std::uint64_t type = get64(bytes, 4);
    const std::uint64_t dims = get64(bytes, 12);
    if (type > std::uint64_t(SampleType::Bool) || dims < 2 || dims > 3) throw bad();
    // Three dimensions give 20 + 5 x 8 = 60 bytes: the three dimensions and the two original
    // sizes.
    const qsizetype header = 20 + qsizetype(dims + 2) * 8;
    if (bytes.size() < header) throw bad();
    std::vector<std::size_t> shape;
    // The samples must be there before anything is allocated for them.
    std::uint64_t expected = sample_size(SampleType(type));
    for (std::uint64_t i = 0; i < dims; ++i) {
        const std::uint64_t dim = get64(bytes, 20 + qsizetype(i) * 8);
        // The division keeps expected times dim from overflowing. With one-byte samples and [4000,
        // 6000, 3], expected reaches 72,000,000, which must then equal the bytes after the header.
        if (dim == 0 || dim > std::uint64_t(bytes.size()) ||
            expected > std::uint64_t(bytes.size()) / dim)
            throw bad();
        expected *= dim;
        shape.push_back(std::size_t(dim));
    }
    if (std::uint64_t(bytes.size() - header) != expected) throw bad();
    SampleArray array(shape, SampleType(type));
    const std::uint64_t original_width = get64(bytes, 20 + qsizetype(dims) * 8);
    const std::uint64_t original_height = get64(bytes, 28 + qsizetype(dims) * 8);
    // A reduced array is smaller than the image it stands for, in both directions.
    const std::size_t height = shape[0], width = shape[1];
    // The original sizes are either both zero or both set.
    if ((original_width == 0) != (original_height == 0)) throw bad();
    if (original_width != 0 &&
        (original_width < width || original_height < height || original_width > MAX_ARRAY_BYTES ||
         original_height > MAX_ARRAY_BYTES))
        throw bad();
    array.set_original_size(std::size_t(original_width), std::size_t(original_height));
    // The size is checked again from the allocated array, so the copy below reads exactly the
    // bytes after the header.
    if (std::uint64_t(bytes.size() - header) != array.byte_size()) throw bad();
    std::memcpy(array.bytes(), bytes.constData() + header, array.byte_size());
    return array;
}

}  // namespace orvane::decoders
