list(APPEND ORVANE_DECODER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/loaders/codec_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loaders/generic_codec_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loaders/zipped_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loaders/qt_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loaders/psd_composite_loader.cpp
)
