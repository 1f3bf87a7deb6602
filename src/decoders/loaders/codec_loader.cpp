// The codec headers (libvips, glib) come before Qt's so that Qt's keywords do not clash with glib.
#include "decoders/metadata/info_sections.h"

#include "decoders/array_image.h"
#include "decoders/codec_set/avif_decoder.h"
#include "decoders/codec_set/codec_set.h"
#include "decoders/codec_set/dds_decoder.h"
#include "decoders/codec_set/exr_decoder.h"
#include "decoders/codec_set/jls_decoder.h"
#include "decoders/codec_set/jxl_decoder.h"
#include "decoders/codec_set/jxr_decoder.h"
#include "decoders/codec_set/rgbe_decoder.h"
#include "decoders/load_error.h"
#include "decoders/loaders/loaders.h"

namespace orvane::decoders {

namespace {

// Hands the whole file to one decoder of the codec set and shows the array it returns.
void load_codec(Decoded& record, ArrayDecoder decoder, const QString& label, bool linear = false) {
    // Called first, before the whole file is read into memory.
    require_codec_set();
    // The decoder gets the entire file as bytes and returns a sample array, which may already be
    // reduced.
    const SampleArray array = decoder(read_bytes(record.path));
    show_array(record, array, linear);
    record.format_name = label;
    const auto& shape = array.shape();
    // The shape is height, width and an optional third axis. A 2-D array counts as one channel,
    // and shape {480, 640, 4} gives "4 canal(is)".
    const std::size_t channels = shape.size() == 3 ? shape[2] : 1;
    file_section(record,
                 {{QStringLiteral("Amostras"),
                   QStringLiteral("%1 canal(is), %2").arg(channels).arg(array.type_name())}});
}

}  // namespace

void show_array(Decoded& record, const SampleArray& array, bool linear) {
    // Always a single frame, and any previous frames are replaced.
    record.frames = {array_to_qimage(array, linear)};
    record.reduced = array.reduced();
    // A reduced array reports the file's size, not the shown frame's. An 8000-wide image shown at
    // 2000 keeps width 8000.
    record.width = array.reduced() ? int(array.original_width()) : record.frames.front().width();
    record.height = array.reduced() ? int(array.original_height()) : record.frames.front().height();
}

void load_exr_codec(Decoded& record, const DecodeOptions&) {
    // Only the two HDR loaders pass linear = true to array_to_qimage. The other five use the
    // default false.
    load_codec(record, decode_exr, QStringLiteral("OpenEXR (HDR)"), true);
}

void load_rgbe_codec(Decoded& record, const DecodeOptions&) {
    load_codec(record, decode_rgbe, QStringLiteral("Radiance HDR"), true);
}

void load_jxr_codec(Decoded& record, const DecodeOptions&) {
    load_codec(record, decode_jxr, QStringLiteral("JPEG XR"));
}

void load_jls_codec(Decoded& record, const DecodeOptions&) {
    load_codec(record, decode_jls, QStringLiteral("JPEG-LS"));
}

void load_jxl_codec(Decoded& record, const DecodeOptions&) {
    load_codec(record, decode_jxl_array, QStringLiteral("JPEG XL"));
}

void load_avif_codec(Decoded& record, const DecodeOptions&) {
    load_codec(record, decode_avif_array, QStringLiteral("AVIF"));
}

void load_dds_codec(Decoded& record, const DecodeOptions&) {
    load_codec(record, decode_dds, QStringLiteral("DirectDraw Surface"));
}

}  // namespace orvane::decoders
