# The Debian package, made by `cpack -G DEB` in the build tree. Its library dependencies come from
# dpkg-shlibdeps over the installed executables; what the program loads at run time without linking
# it (Qt's image format plugins) is named here. The desktop database, the icon cache, the MIME cache
# and the manual index are refreshed by the file triggers that their owners' packages declare on
# /usr/share/applications, /usr/share/icons/hicolor and /usr/share/man, so the package needs no
# maintainer scripts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane-photos)
set(CPACK_PACKAGE_VENDOR Brenvik)
set(CPACK_PACKAGE_CONTACT "${ORVANE_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "photo viewer with a local photo catalogue")
set(CPACK_PACKAGE_DESCRIPTION
  "Orvane Photos opens almost any still image (web and camera formats, HEIC, AVIF, JPEG XL,\n\
camera RAW, layered documents, HDR images, SVG and PDF pages) in a zoomable viewer with a\n\
folder strip, an information panel, a slideshow and full-screen mode, and keeps a catalogue\n\
of the photos under the folders you choose.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ORVANE_SITE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# qt6-translations-l10n: Qt's own dialogs in Brazilian Portuguese.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_THREADS 0)
include(CPack)
