# File operations, saving and printing: the collaborators and the writers below them.
list(APPEND ORVANE_VIEWER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/atomic_replace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_operations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_saver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/in_place_save.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_turn.cpp
  ${CMAKE_CURRENT_LIST_DIR}/own_writers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/save_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/view_turn.cpp
)
