#pragma once

#include <QByteArray>
#include <QString>

namespace orvane::decoders {

// What the file's own header says about its samples, where libvips does not keep it.
struct StoredDepth {
    int bits = 0;          // bits per sample as stored; 0 when the header gives none
    bool palette = false;  // the pixels are indices into a colour table
};

// Reads the depth from the header of a PNG, TIFF, BMP, GIF or Netpbm file. head holds the first
// bytes of the file; path (may be empty) lets a TIFF be read where its directory lies further on.
StoredDepth stored_depth(const QByteArray& head, const QString& path);

}  // namespace orvane::decoders
