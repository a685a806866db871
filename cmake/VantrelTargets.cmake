# Libraries and test binaries made from a folder: every *.cpp below it, found again at each
# build (CONFIGURE_DEPENDS), so a new file joins its target without a CMake edit.
include_guard(GLOBAL)

# The *.cpp files below `dir` (a path relative to the project's root), into `out_var`.
# EXCLUDE names files or folders below `dir` that are left out (sub-folders that are targets of
# their own, a program's entry); those that are not there are ignored.
function(vantrel_folder_sources out_var dir)
  cmake_parse_arguments(F "" "" "EXCLUDE" ${ARGN})
  set(root ${PROJECT_SOURCE_DIR}/${dir})
  if(NOT IS_DIRECTORY ${root})
    message(FATAL_ERROR "no folder ${dir}")
  endif()
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${root}/*.cpp)
  set(sources)
  foreach(source IN LISTS found)
    file(RELATIVE_PATH relative ${root} ${source})
    set(kept TRUE)
    foreach(excluded IN LISTS F_EXCLUDE)
      string(FIND "${relative}" "${excluded}/" at)
      if(relative STREQUAL excluded OR at EQUAL 0)
        set(kept FALSE)
      endif()
    endforeach()
    if(kept)
      list(APPEND sources ${source})
    endif()
  endforeach()
  set(${out_var} ${sources} PARENT_SCOPE)
endfunction()

# Fails the configuration when an EXCLUDE entry names nothing below any of the folders.
function(vantrel_check_excluded dirs excluded)
  foreach(entry IN LISTS excluded)
    set(there FALSE)
    foreach(dir IN LISTS dirs)
      if(EXISTS ${PROJECT_SOURCE_DIR}/${dir}/${entry})
        set(there TRUE)
      endif()
    endforeach()
    if(NOT there)
      message(FATAL_ERROR "EXCLUDE ${entry}: not below ${dirs}")
    endif()
  endforeach()
endfunction()

# vantrel_library(NAME <name> DIR <folder> [EXCLUDE <file or folder>...] [DEPS <target>...])
# A static library of the *.cpp files below <folder>; DEPS are linked PUBLIC. Headers are
# included by their path below src/ ("base/error.h").
function(vantrel_library)
  cmake_parse_arguments(L "" "NAME;DIR" "EXCLUDE;DEPS" ${ARGN})
  vantrel_check_excluded(${L_DIR} "${L_EXCLUDE}")
  vantrel_folder_sources(sources ${L_DIR} EXCLUDE ${L_EXCLUDE})
  add_library(${L_NAME} STATIC ${sources})
  target_include_directories(${L_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${L_NAME} PUBLIC ${L_DEPS})
endfunction()

# vantrel_test_binary(NAME <name> DIR <folder>... [EXCLUDE <file or folder>...]
#                     [SOURCES <file>...] [DEPS <target>...] [LABELS <label>...]
#                     [PROPERTIES <name> <value>...] [EMULATOR <launcher>])
# A GoogleTest program of the *.cpp files below each <folder> (relative to tests/) and the
# SOURCES (relative to tests/); EXCLUDE names files or folders below a <folder>. Each
# of its tests becomes a CTest test with the LABELS and the PROPERTIES. An EMULATOR launches the
# program, for the listing of its tests as well as for each test. Labels sort the tests for the
# sanitizer runs: "unit" (also run under ASan/UBSan), "runtime" (the async primitives and child
# processes, also run under ASan/UBSan and ThreadSanitizer), "e2e" (drives the built programs).
function(vantrel_test_binary)
  cmake_parse_arguments(T "" "NAME;EMULATOR" "DIR;EXCLUDE;SOURCES;DEPS;LABELS;PROPERTIES" ${ARGN})
  set(sources)
  set(dirs)
  foreach(dir IN LISTS T_DIR)
    vantrel_folder_sources(found tests/${dir} EXCLUDE ${T_EXCLUDE})
    list(APPEND sources ${found})
    list(APPEND dirs tests/${dir})
  endforeach()
  vantrel_check_excluded("${dirs}" "${T_EXCLUDE}")
  foreach(source IN LISTS T_SOURCES)
    list(APPEND sources ${PROJECT_SOURCE_DIR}/tests/${source})
  endforeach()
  if(NOT sources)
    message(FATAL_ERROR "the test binary ${T_NAME} has no sources")
  endif()
  add_executable(${T_NAME} ${sources})
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(T_EMULATOR)
    set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR ${T_EMULATOR})
  endif()
  gtest_discover_tests(${T_NAME} PROPERTIES LABELS "${T_LABELS}" ${T_PROPERTIES} DISCOVERY_TIMEOUT 60)
endfunction()
