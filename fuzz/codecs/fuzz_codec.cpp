// One libFuzzer target per parser of the codec set; ORVANE_FUZZ_TARGET picks which one this
// binary drives. Every input must end in a result or a LoadError.
#include <cstddef>
#include <cstdint>

#include <QBuffer>
#include <QByteArray>

#include "decoders/array_image.h"
#include "decoders/codec/heif_repair.h"
#include "decoders/codec/stored_depth.h"
#include "decoders/codec_set/dds_decoder.h"
#include "decoders/codec_set/exr_decoder.h"
#include "decoders/codec_set/generic_reader.h"
#include "decoders/codec_set/j2k_decoder.h"
#include "decoders/codec_set/jls_decoder.h"
#include "decoders/codec_set/jxr_decoder.h"
#include "decoders/codec_set/ktx_decoder.h"
#include "decoders/codec_set/lerc_decoder.h"
#include "decoders/codec_set/ljpeg_decoder.h"
#include "decoders/codec_set/packbits.h"
#include "decoders/codec_set/rgbe_decoder.h"
#include "decoders/codec_set/zlib_inflate.h"
#include "decoders/helpers/array_wire.h"
#include "decoders/helpers/helper_reply.h"
#include "decoders/load_error.h"
#include "decoders/psd/psd_composite_reader.h"

using namespace orvane::decoders;

namespace {

#if ORVANE_FUZZ_TARGET != 6 && ORVANE_FUZZ_TARGET != 8
// Decoded arrays also go through the display conversion, which must accept any of them.
void show(const SampleArray& array) {
    (void)array_to_qimage(array, array.type() == SampleType::Float32);
}
#endif

void run(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const std::size_t size = std::size_t(bytes.size());
    (void)data;
    (void)size;
#if ORVANE_FUZZ_TARGET == 1
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    show(read_psd_composite(buffer).pixels);
#elif ORVANE_FUZZ_TARGET == 2
    show(decode_rgbe(bytes));
#elif ORVANE_FUZZ_TARGET == 3
    show(decode_dds(bytes));
#elif ORVANE_FUZZ_TARGET == 4
    show(decode_ktx(bytes));
#elif ORVANE_FUZZ_TARGET == 5
    show(decode_lossless_jpeg(bytes));
#elif ORVANE_FUZZ_TARGET == 6
    (void)unpack_bits(data, size, 1 << 20);
    (void)inflate_zlib(data, size, 1 << 20);
#elif ORVANE_FUZZ_TARGET == 7
    show(read_generic_bytes(bytes));
#elif ORVANE_FUZZ_TARGET == 8
    // The header readers that run before a library sees the file.
    const std::optional<QByteArray> repaired = repaired_heif_head(bytes);
    if (repaired && repaired->size() != bytes.size()) __builtin_trap();
    (void)stored_depth(bytes, {});
    const std::optional<QByteArray> jpeg = heif_primary_jpeg(bytes);
    if (jpeg && !jpeg->startsWith("\xff\xd8")) __builtin_trap();
    // The helper programs' answers.
    try {
        (void)unpack_array(bytes);
    } catch (const LoadError&) {
    }
    try {
        (void)HelperReply::unpack(bytes);
    } catch (const LoadError&) {
    }
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        run(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const LoadError&) {
    }
    return 0;
}
