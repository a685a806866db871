# Keys and messages: the key vocabulary, the trace texts of keys and messages, and the event
# pump that turns terminal events and two clocks into messages.
add_library(tuiostrel_keys STATIC
  ${CMAKE_CURRENT_LIST_DIR}/event_pump.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_conversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pump_cycle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_literals.cpp)
target_include_directories(tuiostrel_keys PUBLIC ${PROJECT_SOURCE_DIR}/terminal-client/src)
target_link_libraries(tuiostrel_keys PUBLIC tuiostrel_term vantrel_runtime)
