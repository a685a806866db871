# The desktop integration: tray, menus, notifications, dialogs, single instance, deep links.
# The shell's library takes these sources:
#   include(${CMAKE_CURRENT_SOURCE_DIR}/desktop/sources.cmake)
#   target_sources(vantrel_shell PRIVATE ${VANTREL_SHELL_DESKTOP_SOURCES})
#   vantrel_shell_desktop_link(vantrel_shell)
# It may be included more than once (the pkg-config targets are global; the install rules are
# added once).
file(GLOB VANTREL_SHELL_DESKTOP_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)

find_package(PkgConfig REQUIRED)
pkg_check_modules(VANTREL_DESKTOP_GTK REQUIRED IMPORTED_TARGET GLOBAL gtk+-3.0)
pkg_check_modules(VANTREL_DESKTOP_APPINDICATOR REQUIRED IMPORTED_TARGET GLOBAL ayatana-appindicator3-0.1)
pkg_check_modules(VANTREL_DESKTOP_NOTIFY REQUIRED IMPORTED_TARGET GLOBAL libnotify)

# Links what the desktop sources need into `target`, and marks them as built into it.
function(vantrel_shell_desktop_link target)
  target_link_libraries(${target} PUBLIC
    vantrel_base nlohmann_json::nlohmann_json
    PkgConfig::VANTREL_DESKTOP_GTK PkgConfig::VANTREL_DESKTOP_APPINDICATOR PkgConfig::VANTREL_DESKTOP_NOTIFY)
  set_property(GLOBAL PROPERTY VANTREL_SHELL_DESKTOP_TARGET ${target})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/install.cmake)
