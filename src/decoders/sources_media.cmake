list(APPEND ORVANE_DECODER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/metadata/info_sections.cpp
  ${CMAKE_CURRENT_LIST_DIR}/metadata/exif_sections.cpp
  ${CMAKE_CURRENT_LIST_DIR}/metadata/exif_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engines/svg_render.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engines/pdf_engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engines/raw_request.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engines/embedded_preview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thumbnail.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loaders/svg_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loaders/raw_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loaders/pdf_loader.cpp
)

# LibRaw's parsers can loop or allocate without bound on a damaged file: they run in a helper.
orvane_add_decoder_helper(orvane-raw-helper RAW
  CLIENT ${CMAKE_CURRENT_LIST_DIR}/engines/raw_request.cpp
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/engines/raw_helper_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engines/raw_file.cpp
  LIBS PkgConfig::LIBRAW)

# Poppler draws a page for as long as the page asks (millions of path fills, nested forms), and is
# not safe on several threads at once: each page is rendered in a helper of its own.
orvane_add_decoder_helper(orvane-pdf-helper PDF
  CLIENT ${CMAKE_CURRENT_LIST_DIR}/engines/pdf_engine.cpp
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/engines/pdf_helper_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engines/pdf_native.cpp
  LIBS Qt6::Gui PkgConfig::POPPLER_QT6)
