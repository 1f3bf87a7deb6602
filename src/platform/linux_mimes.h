#pragma once

#include <array>

namespace orvane::platform {

// The desktop entry's name: the viewer registers itself under it and the install step lays it out.
inline constexpr const char* DESKTOP_FILE = "orvane-photos.desktop";

// The MIME types, in order, for which the viewer makes itself the default viewer on Linux.
inline constexpr std::array<const char*, 58> LINUX_MIMES{
    "image/jpeg",
    "image/png",
    "image/gif",
    "image/bmp",
    "image/webp",
    "image/tiff",
    "image/svg+xml",
    "image/svg+xml-compressed",
    "image/heic",
    "image/heif",
    "image/avif",
    "image/jxl",
    "image/x-icon",
    "image/vnd.microsoft.icon",
    "image/x-tga",
    "image/x-pcx",
    "image/x-portable-pixmap",
    "image/x-portable-graymap",
    "image/x-portable-bitmap",
    "image/x-portable-anymap",
    "image/vnd.adobe.photoshop",
    "image/x-exr",
    "image/vnd.radiance",
    "image/jp2",
    "image/jpx",
    "image/vnd.ms-photo",
    "image/jxr",
    "image/x-dds",
    "image/qoi",
    "image/x-qoi",
    "image/apng",
    "image/x-xbitmap",
    "image/x-xpixmap",
    "image/x-icns",
    "image/x-sgi",
    "image/fits",
    "image/x-dcraw",
    "image/x-adobe-dng",
    "image/x-canon-cr2",
    "image/x-canon-cr3",
    "image/x-canon-crw",
    "image/x-nikon-nef",
    "image/x-nikon-nrw",
    "image/x-sony-arw",
    "image/x-sony-sr2",
    "image/x-sony-srf",
    "image/x-fuji-raf",
    "image/x-olympus-orf",
    "image/x-panasonic-rw2",
    "image/x-pentax-pef",
    "image/x-samsung-srw",
    "image/x-sigma-x3f",
    "image/x-kodak-dcr",
    "image/x-minolta-mrw",
    "image/x-krita",
    "image/openraster",
    "image/x-wmf",
    "image/x-emf",
};

}  // namespace orvane::platform
