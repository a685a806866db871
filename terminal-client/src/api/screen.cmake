# The screen: display attributes and the field format word (ffw/), the input fields' cursor moves,
# selection, editing, paste, field drawing and the clipboard (component/), and the screen model and
# drawing (here).
set(TUIOSTREL_SRC ${CMAKE_CURRENT_SOURCE_DIR}/..)
add_library(tuiostrel_screen STATIC
  ${TUIOSTREL_SRC}/ffw/attribute_styles.cpp
  ${TUIOSTREL_SRC}/ffw/field_format.cpp
  ${TUIOSTREL_SRC}/component/clipboard_command.cpp
  ${TUIOSTREL_SRC}/component/cursor_moves.cpp
  ${TUIOSTREL_SRC}/component/field_drawing.cpp
  ${TUIOSTREL_SRC}/component/field_editing.cpp
  ${TUIOSTREL_SRC}/component/field_geometry.cpp
  ${TUIOSTREL_SRC}/component/field_navigation.cpp
  ${TUIOSTREL_SRC}/component/field_text.cpp
  ${TUIOSTREL_SRC}/component/mouse.cpp
  ${TUIOSTREL_SRC}/component/osc52.cpp
  ${TUIOSTREL_SRC}/component/paste.cpp
  ${TUIOSTREL_SRC}/component/system_clipboard.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/draw_text_runs.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/input_field_parsing.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/render_screen.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/reply_values.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/screen_model.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/screen_overlays.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/wrap_field.cpp)
target_include_directories(tuiostrel_screen PUBLIC ${TUIOSTREL_SRC})
target_link_libraries(tuiostrel_screen PUBLIC tuiostrel_term vantrel_base vantrel_process nlohmann_json::nlohmann_json)
