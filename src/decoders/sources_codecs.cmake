# Codec set, sample-array conversion, layered document composites and their loaders.
list(APPEND ORVANE_DECODER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/array_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/color/srgb_bytes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec_set/codec_set.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec_set/band_reducer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec_set/packbits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec_set/zlib_inflate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec_set/bc6h_blocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec_set/bcn_blocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec_set/dds_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec_set/exr_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec_set/rgbe_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec_set/jls_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec_set/jxr_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec_set/jxl_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec_set/avif_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec_set/frame_array.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec_set/j2k_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec_set/ljpeg_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec_set/ktx_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec_set/lerc_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec_set/jpeg_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec_set/generic_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/psd/psd_composite_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loaders/codec_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loaders/generic_codec_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loaders/zipped_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loaders/qt_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loaders/psd_composite_loader.cpp
)

# LERC and Zstandard are used by the codec set alone; link them once the target exists.
pkg_check_modules(LERC REQUIRED IMPORTED_TARGET GLOBAL Lerc)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET GLOBAL libzstd)
cmake_language(DEFER CALL target_link_libraries orvane_decoders PRIVATE PkgConfig::LERC PkgConfig::ZSTD)

# jxrlib runs in a helper program of its own: its compiled-in assertions abort on damaged files.
orvane_add_decoder_helper(orvane-jxr-helper JXR
  CLIENT ${CMAKE_CURRENT_LIST_DIR}/codec_set/jxr_decoder.cpp
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/codec_set/jxr_helper_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/codec_set/jxr_native.cpp
    ${CMAKE_CURRENT_LIST_DIR}/codec_set/band_reducer.cpp
  LIBS PkgConfig::LIBJXR)

# CharLS takes seconds to refuse some cut files: it runs in a helper program of its own.
orvane_add_decoder_helper(orvane-jls-helper JLS
  CLIENT ${CMAKE_CURRENT_LIST_DIR}/codec_set/jls_decoder.cpp
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/codec_set/jls_helper_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/codec_set/jls_native.cpp
    ${CMAKE_CURRENT_LIST_DIR}/codec_set/band_reducer.cpp
  LIBS PkgConfig::CHARLS)
