list(APPEND ORVANE_VIEWER_SOURCES ${CMAKE_CURRENT_LIST_DIR}/viewer_widgets_pending.cpp)
