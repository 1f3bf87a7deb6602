list(APPEND ORVANE_DECODER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/format_registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/metadata/exif_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prepare.cpp
  ${CMAKE_CURRENT_LIST_DIR}/color/color_management.cpp
  ${CMAKE_CURRENT_LIST_DIR}/color/color_transform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/color/normalize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/pixel_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/stored_depth.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/tiff_error_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/codec_errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/library_messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/heif_repair.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/block_average.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/codec_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loaders/raster_loader.cpp
)
