#pragma once

#include <QByteArray>
#include <QString>

#include "decoders/codec/codec_source.h"
#include "decoders/codec/vips.h"

namespace orvane::decoders {

// How a reload for a reduction reads: top to bottom once, and for JPEG with DCT scaling.
struct Streaming {
    bool sequential = false;
    int shrink = 1;  // JPEG scale denominator: 1, 2, 4 or 8
};

// The first bytes of a file (empty when it cannot be read).
QByteArray read_head(const QString& path, qint64 bytes);
// "VipsForeignLoadJpegFile" -> "jpegload".
QString loader_nickname(const char* class_name);
bool is_jpeg_loader(const QString& loader);

// A HEIF source made ready for libvips: repaired when libheif would refuse a reference, its
// container's crop, turn and mirror taken out of the bytes and kept to be applied after decoding.
void prepare_heif_source(CodecImage::Source& source);

// Frames [page, page + count) of the source (count -1: all) through its loader, the first frame
// alone as the HEIF container shows it. Throws vips::VError.
vips::VImage load(const CodecImage::Source& source, int page, int count,
                  const Streaming& streaming = {});

}  // namespace orvane::decoders
