# The application loop: the key table, the handling of each message, drawing a frame, and the exit
# step that closes the session, ends the event pump and gives the terminal back.
add_library(tuiostrel_app STATIC
  ${CMAKE_CURRENT_LIST_DIR}/app_exit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_drawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pump_shutdown.cpp)
target_include_directories(tuiostrel_app PUBLIC ${PROJECT_SOURCE_DIR}/terminal-client/src ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tuiostrel_app PUBLIC tuiostrel_protocol tuiostrel_screen tuiostrel_keys tuiostrel_term
  tuiostrel_cli vantrel_runtime)
