# The screen protocol: sign-on, screen requests and their replies, ping and close, the key post's
# form and what the trace log shows of it. Blocking calls over the project's HTTP client.
add_library(tuiostrel_protocol STATIC
  ${CMAKE_CURRENT_LIST_DIR}/form_encoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_backlog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol_log_masking.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol_urls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_protocol.cpp)
target_include_directories(tuiostrel_protocol PUBLIC ${PROJECT_SOURCE_DIR}/terminal-client/src ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tuiostrel_protocol PUBLIC tuiostrel_cli vantrel_net vantrel_runtime vantrel_json nlohmann_json::nlohmann_json)
