# The install layout of the desktop program: binaries in bin/ (vantrel and tov-subsystem side by
# side, as vantrel looks for it), the shell's resources in share/vantrel/, the desktop entry in
# share/applications/, hicolor icons in share/icons/hicolor/<size>/apps/. vantrel-client installs
# itself below share/Vantrel/applications/ (client/CMakeLists.txt).
include_guard(GLOBAL)
include(GNUInstallDirs)

install(FILES ${PROJECT_SOURCE_DIR}/share/applications/vantrel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN ITEMS 32 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/share/icons/hicolor/${size}x${size}/apps/vantrel.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# vantrel_install_desktop_program(<target> [RESOURCES <file or folder>...])
# Installs the program into bin/ and its resources into share/vantrel/.
function(vantrel_install_desktop_program target)
  cmake_parse_arguments(P "" "" "RESOURCES" ${ARGN})
  # The install folders are set per directory: those of the caller's, made here.
  include(GNUInstallDirs)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  foreach(resource IN LISTS P_RESOURCES)
    if(IS_DIRECTORY ${resource})
      install(DIRECTORY ${resource} DESTINATION ${CMAKE_INSTALL_DATADIR}/vantrel)
    else()
      install(FILES ${resource} DESTINATION ${CMAKE_INSTALL_DATADIR}/vantrel)
    endif()
  endforeach()
endfunction()
