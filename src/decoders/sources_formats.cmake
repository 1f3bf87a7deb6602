# Our own readers: animations the libraries cannot play and the long tail of small formats.
list(APPEND ORVANE_DECODER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/codec/own_formats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/frame_set.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/dxt_blocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/apng_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/avif_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/jxl_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/fli_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/gif_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/qoi_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/ico_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/icns_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/blp_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/ftex_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/gbr_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/iim_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/im_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/mic_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/msp_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/emf_player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/emf_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/pcd_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/pxr_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/spider_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/xv_thumb_reader.cpp
)
