# Viewer window and its collaborators: actions, bars, menus, navigation, loading, pages, strip,
# information panel, presentation.
list(APPEND ORVANE_VIEWER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/decode_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/early_jpeg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/empty_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_order.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_stamp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/heap_release.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/info_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/load_task.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/natural_key.cpp
  ${CMAKE_CURRENT_LIST_DIR}/navigator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_task.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presentation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview_task.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quick_jpeg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thumb_strip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thumb_task.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toast.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_flow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_task.cpp
  ${CMAKE_CURRENT_LIST_DIR}/top_bar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_menus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_signals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_size.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_record.h
)
