# File operations, saving and printing: the collaborators. The writers below them are separate
# libraries (see CMakeLists.txt): the codec module carries the ones that need the codec libraries.
list(APPEND ORVANE_VIEWER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/file_operations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_saver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/save_target.cpp
)
