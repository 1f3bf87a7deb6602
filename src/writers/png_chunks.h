#pragma once

#include <QByteArray>
#include <QDateTime>

namespace orvane::viewer {

// The PNG file written gives back the source's ancillary chunks that the writers dropped or
// rewrote: colour description (gAMA, cHRM, sRGB, cICP...), density, texts, suggested palettes
// and the program chunks marked safe to copy, as the source holds them. Chunks tied to the
// pixel format (sBIT, bKGD, hIST, tRNS) come back while the format is unchanged. The texts
// carrying EXIF and XMP and the colour profile stay as written (they hold the turned metadata);
// a time of last change (tIME) is set to saved_at, and the density's sides are exchanged when
// swap_sides (a quarter turn). written as it was when either is no PNG.
QByteArray with_source_chunks(const QByteArray& source, const QByteArray& written,
                              const QDateTime& saved_at, bool swap_sides);

}  // namespace orvane::viewer
