/*
 * Decodes a LERC blob with the LERC C API in two calls. lerc_getBlobInfo supplies the element
 * type, values per pixel, columns, rows and bands, from which the output shape is chosen.
 * lerc_decode then fills that array directly without a validity mask, and every error throws
 * LoadError prefixed with "LERC: ".
 */
#include "decoders/codec_set/lerc_decoder.h"

#include <Lerc_c_api.h>

#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

[[noreturn]] void fail(const char* what) {
    throw LoadError(QStringLiteral("LERC: ") + QString::fromUtf8(what));
}

// Translates the library's data type code to a SampleType; an unknown code fails, so the function
// never falls off its end.
SampleType type_of(unsigned int lerc_type) {
    switch (lerc_type) {
        case 0:
            return SampleType::Int8;
        case 1:
            return SampleType::UInt8;
        case 2:
            return SampleType::Int16;
        case 3:
            return SampleType::UInt16;
        case 4:
            return SampleType::Int32;
        case 5:
            return SampleType::UInt32;
        case 6:
            return SampleType::Float32;
        case 7:
            return SampleType::Float64;
        default:
            fail("tipo de dado desconhecido");
    }
}

}  // namespace

bool looks_like_lerc(const QByteArray& head) {
    return head.startsWith("CntZImage ") || head.startsWith("Lerc2 ");
}

SampleArray decode_lerc(const QByteArray& bytes) {
    if (!looks_like_lerc(bytes)) fail("assinatura inválida");
    const auto* blob = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto size = static_cast<unsigned int>(bytes.size());
    // Eleven info slots and three range slots are passed with their counts; only info entries 1 to
    // 5 are used below.
    unsigned int info[11] = {};
    double range[3] = {};
    if (lerc_getBlobInfo(blob, size, info, range, 11, 3) != 0) fail("cabeçalho inválido");
    const unsigned int data_type = info[1];
    const std::size_t depth = info[2], cols = info[3], rows = info[4], bands = info[5];
    const SampleType type = type_of(data_type);
    // Zero values per pixel or zero bands would give an empty channel count.
    if (depth == 0 || bands == 0) fail("cabeçalho inválido");
    SampleArray::check_size(cols, rows, depth * bands, type);
    std::vector<std::size_t> shape;
    // Depth 3 with one band gives rows x cols x 3, and depth 1 with four bands gives 4 x rows x
    // cols. Both above one is refused.
    if (depth > 1 && bands > 1) fail("várias bandas com vários valores por pixel não suportadas");
    if (depth > 1)
        shape = {rows, cols, depth};
    else if (bands > 1)
        shape = {bands, rows, cols};
    else
        shape = {rows, cols};
    SampleArray out(shape, type);
    // Writes straight into the array, which was sized from the same header values and uses the
    // blob's element type.
    if (lerc_decode(blob, size, 0, nullptr, int(depth), int(cols), int(rows), int(bands), data_type,
                    out.bytes()) != 0)
        fail("dados danificados");
    return out;
}

}  // namespace orvane::decoders
