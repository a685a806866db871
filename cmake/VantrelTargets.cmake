# Libraries and test binaries made from a folder: every *.cpp below it, found again at each
# build (CONFIGURE_DEPENDS), so a new file joins its target without a CMake edit.
include_guard(GLOBAL)

# Build time (./scripts/test on a fresh machine): the larger targets precompile the heavy headers
# they use, and the test binaries are unity builds. Both can be turned off to look for a build
# problem they might hide.
option(VANTREL_PRECOMPILED_HEADERS "Precompile the heavy library headers of the larger targets" ON)
option(VANTREL_UNITY_TESTS "Build each test binary's sources in batches (unity build)" ON)
# Sources a unity batch of a test binary takes.
set(VANTREL_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch of a test binary")
# The fewest compile units (sources, or unity batches) for which a target precompiles its headers:
# below it the precompiling costs more than it saves, and each precompiled header takes 150-200 MB
# of the build folder.
set(VANTREL_PRECOMPILE_MIN_UNITS 12 CACHE STRING "Compile units from which a target precompiles its headers")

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

# The targets `target` links, directly or through the targets it links (ours and imported ones;
# items in generator expressions are not followed), into `out_var`.
function(vantrel_linked_targets out_var target)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue item)
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(type ${item} TYPE)
    get_target_property(imported ${item} IMPORTED)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT imported)
      get_target_property(direct ${item} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      if(NOT link MATCHES "\\$<" AND NOT link IN_LIST seen)
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out_var} ${seen} PARENT_SCOPE)
endfunction()

# Precompiled headers for `target` when it has at least VANTREL_PRECOMPILE_MIN_UNITS compile units
# (`units`): the standard library's common headers, and of Asio, {fmt}, nlohmann/json, GoogleTest
# and GTK those that the target links. <ostream> comes first: it stands for the "-include ostream"
# of the other targets (CMakeLists.txt).
function(vantrel_precompile target units)
  if(NOT VANTREL_PRECOMPILED_HEADERS OR units LESS VANTREL_PRECOMPILE_MIN_UNITS)
    return()
  endif()
  vantrel_linked_targets(linked ${target})
  set(headers <ostream> <string> <string_view> <optional> <vector> <filesystem> <memory> <cstdint> <chrono>
    <algorithm> <utility> <functional> <mutex> <map> <span> <atomic> <array> <system_error> <tuple> <variant>
    <expected>)
  if(Boost::headers IN_LIST linked)
    list(APPEND headers <boost/asio/awaitable.hpp> <boost/asio/use_awaitable.hpp> <boost/asio/as_tuple.hpp>
      <boost/asio/this_coro.hpp> <boost/asio/post.hpp> <boost/asio/deferred.hpp> <boost/asio/any_io_executor.hpp>
      <boost/asio/steady_timer.hpp> <boost/asio/co_spawn.hpp>)
  endif()
  if(fmt::fmt IN_LIST linked)
    list(APPEND headers <fmt/format.h>)
  endif()
  if(nlohmann_json::nlohmann_json IN_LIST linked)
    list(APPEND headers <nlohmann/json.hpp>)
  endif()
  if(GTest::gtest IN_LIST linked)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  if(GTest::gmock IN_LIST linked)
    list(APPEND headers <gmock/gmock.h>)
  endif()
  if(PkgConfig::VANTREL_WEBVIEW IN_LIST linked)
    list(APPEND headers <gtk/gtk.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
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
  list(LENGTH sources units)
  vantrel_precompile(${L_NAME} ${units})
endfunction()

# How a test binary's tests become CTest tests. 0: each test one CTest test, in a process of its
# own. N: the binary runs as N CTest tests, each one shard of its tests (GoogleTest's sharding) in
# one process. The sanitizer builds shard: there a large test binary takes a second or more to
# start and to end (the sanitizers register and scan its instrumented globals), which is most of a
# run's time when each test pays it.
set(VANTREL_TEST_SHARDS 0 CACHE STRING "CTest tests per test binary, each a shard of its tests (0: one per test)")
# A GoogleTest filter for the sharded runs (GTEST_FILTER), to leave out tests by name there.
set(VANTREL_TEST_FILTER "" CACHE STRING "GoogleTest filter of the sharded runs")

# The VANTREL_TEST_SHARDS CTest tests of the test binary `target`, "<target>.<i>of<N>", started by
# `emulator` when it is given, with the labels and the properties of the binary.
function(vantrel_add_test_shards target emulator labels)
  math(EXPR last "${VANTREL_TEST_SHARDS} - 1")
  set(filter)
  if(VANTREL_TEST_FILTER)
    set(filter GTEST_FILTER=${VANTREL_TEST_FILTER})
  endif()
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(name ${target}.${number}of${VANTREL_TEST_SHARDS})
    add_test(NAME ${name}
      COMMAND ${emulator} ${CMAKE_COMMAND} -E env GTEST_TOTAL_SHARDS=${VANTREL_TEST_SHARDS}
        GTEST_SHARD_INDEX=${index} ${filter} $<TARGET_FILE:${target}>)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" ${ARGN})
  endforeach()
endfunction()

# vantrel_test_binary(NAME <name> DIR <folder>... [EXCLUDE <file or folder>...]
#                     [SOURCES <file>...] [DEPS <target>...] [LABELS <label>...]
#                     [PROPERTIES <name> <value>...] [EMULATOR <launcher>] [ISOLATED])
# A GoogleTest program of the *.cpp files below each <folder> (relative to tests/) and the
# SOURCES (relative to tests/); EXCLUDE names files or folders below a <folder>. Each
# of its tests becomes a CTest test with the LABELS and the PROPERTIES. An EMULATOR launches the
# program, for the listing of its tests as well as for each test. Labels sort the tests for the
# sanitizer runs: "unit" (also run under ASan/UBSan), "runtime" (the async primitives and child
# processes, also run under ASan/UBSan and ThreadSanitizer), "e2e" (drives the built programs).
# ISOLATED: each test runs in a process of its own in the sharded runs too (VANTREL_TEST_SHARDS).
function(vantrel_test_binary)
  cmake_parse_arguments(T "ISOLATED" "NAME;EMULATOR" "DIR;EXCLUDE;SOURCES;DEPS;LABELS;PROPERTIES" ${ARGN})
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
  # A test file's file-local names (in an anonymous namespace, or static) share a batch with those
  # of the other files: they must differ from them.
  list(LENGTH sources units)
  if(VANTREL_UNITY_TESTS)
    set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VANTREL_UNITY_BATCH_SIZE})
    math(EXPR units "(${units} + ${VANTREL_UNITY_BATCH_SIZE} - 1) / ${VANTREL_UNITY_BATCH_SIZE}")
  endif()
  vantrel_precompile(${T_NAME} ${units})
  if(T_EMULATOR)
    set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR ${T_EMULATOR})
  endif()
  # End-to-end tests take longest: a parallel run starts them first, where it has no times of its own
  # yet (a fresh build), so that none of them is left to run alone at the end.
  if("e2e" IN_LIST T_LABELS AND NOT "COST" IN_LIST T_PROPERTIES)
    list(APPEND T_PROPERTIES COST 100)
  endif()
  if(VANTREL_TEST_SHARDS GREATER 0 AND NOT T_ISOLATED)
    vantrel_add_test_shards(${T_NAME} "${T_EMULATOR}" "${T_LABELS}" ${T_PROPERTIES})
  else()
    gtest_discover_tests(${T_NAME} PROPERTIES LABELS "${T_LABELS}" ${T_PROPERTIES} DISCOVERY_TIMEOUT 60)
  endif()
  foreach(label IN LISTS T_LABELS)
    set_property(GLOBAL APPEND PROPERTY VANTREL_TEST_BINARIES_${label} ${T_NAME})
    set_property(GLOBAL APPEND PROPERTY VANTREL_TEST_LABELS ${label})
  endforeach()
endfunction()

# A target per label, vantrel_tests_<label>, that builds the test binaries of that label and what
# they start (their dependencies): the sanitizer builds make only the binaries their runs take.
# Called once, after every test binary has been declared.
function(vantrel_test_label_targets)
  get_property(labels GLOBAL PROPERTY VANTREL_TEST_LABELS)
  list(REMOVE_DUPLICATES labels)
  foreach(label IN LISTS labels)
    get_property(binaries GLOBAL PROPERTY VANTREL_TEST_BINARIES_${label})
    add_custom_target(vantrel_tests_${label})
    add_dependencies(vantrel_tests_${label} ${binaries})
  endforeach()
endfunction()
