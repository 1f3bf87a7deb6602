list(APPEND ORVANE_DECODER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/info_sections.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loaders/svg_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loaders/raw_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loaders/pdf_loader.cpp
)
