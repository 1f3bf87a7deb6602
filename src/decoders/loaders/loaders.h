#pragma once

#include <memory>

#include <QByteArray>

#include "decoders/decoded.h"
#include "decoders/sample_array.h"

namespace orvane::decoders {

// A loader fills a fresh record (only `path` set) or throws LoadError; leaving `frames` empty
// counts as no result.
using Loader = void (*)(Decoded& record, const DecodeOptions& options);

// Raster loader over the codec layer; the second form reads in-memory bytes (archive members).
void load_raster(Decoded& record, const DecodeOptions& options);
void load_raster_bytes(Decoded& record, const DecodeOptions& options,
                       std::shared_ptr<const QByteArray> bytes);

void load_svg(Decoded& record, const DecodeOptions& options);
void load_raw(Decoded& record, const DecodeOptions& options);
void load_pdf(Decoded& record, const DecodeOptions& options);
void load_zipped(Decoded& record, const DecodeOptions& options);
void load_psd_composite(Decoded& record, const DecodeOptions& options);
void load_generic_codec(Decoded& record, const DecodeOptions& options);
void load_qt(Decoded& record, const DecodeOptions& options);

// Shows the array a codec-set decoder returned as the record's frame, with its size: the array's
// own, or the file's when the decoder reduced it to the display limit (the record is then marked
// reduced).
void show_array(Decoded& record, const SampleArray& array, bool linear = false);

// The codec loader entries of the chain, one per decoder of the codec set.
void load_exr_codec(Decoded& record, const DecodeOptions& options);   // "OpenEXR (HDR)", linear
void load_rgbe_codec(Decoded& record, const DecodeOptions& options);  // "Radiance HDR", linear
void load_jxr_codec(Decoded& record, const DecodeOptions& options);   // "JPEG XR"
void load_jls_codec(Decoded& record, const DecodeOptions& options);   // "JPEG-LS"
void load_jxl_codec(Decoded& record, const DecodeOptions& options);   // "JPEG XL"
void load_avif_codec(Decoded& record, const DecodeOptions& options);  // "AVIF"
void load_dds_codec(Decoded& record, const DecodeOptions& options);   // "DirectDraw Surface"

}  // namespace orvane::decoders
