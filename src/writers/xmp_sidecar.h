#pragma once

#include <QString>

namespace orvane::viewer {

// The sidecar of the photo at path that exists now: "NAME.EXT.xmp" (as darktable and digiKam
// name it) before "NAME.xmp" (as Lightroom does), either also with ".XMP"; empty when there is
// none.
QString existing_sidecar(const QString& path);

// The sidecar a write goes into: the existing one, else a new "NAME.EXT.xmp".
QString sidecar_for(const QString& path);

}  // namespace orvane::viewer
