#pragma once

#include <QByteArray>
#include <QString>
#include "decoders/codec/vips.h"

namespace orvane::decoders {

// Whether libvips' loader (by nickname) reads this file top to bottom in bounded memory when it
// is reduced: baseline JPEG, PNG without interlacing, TIFF and libvips' own files. head holds the
// file's first bytes.
bool streams_when_reduced(const QString& loader, const QByteArray& head);

// Checks the size an opened (not yet decoded) image declares against the decode budget: a reader
// that holds the whole image must fit in it, one that streams must stay below the streamed pixel
// limit. Throws LoadError otherwise.
void check_opened_size(const vips::VImage& header, const QString& loader, const QByteArray& head);

}  // namespace orvane::decoders
