# Helpers that turn the source layout into targets.
#
#   src/<m>/*.cpp                 portable sources of module <m>
#   src/<m>/posix/*.cpp           POSIX-only sources (platform, app)
#   src/<m>/win32/*.cpp           Windows-only sources (platform, viewer, app)
#   src/<m>/term/*.cpp            POSIX terminal drivers (console)
#   src/<m>/gdi/*.cpp             GDI drivers (console)
#   tests/<m>/*.cpp               portable tests of <m>, one binary test_<m>
#   tests/<m>/posix|win32/*.cpp   platform-only tests of <m>
#
# Sources are globbed with CONFIGURE_DEPENDS, so adding a file needs no CMake edit.

if(WIN32)
  set(ORVANE_OS_DIRS win32 gdi)
else()
  set(ORVANE_OS_DIRS posix term)
endif()

# Unity builds: each library and test binary compiles its sources in batches of
# ORVANE_UNITY_BATCH files, one translation unit per batch, which saves parsing the same headers
# and emitting the same inline code once per file. Sources of one target therefore share a
# translation unit: two files must not define the same name at file scope (anonymous
# namespaces and statics included). Batches follow the sorted file list, so a clash can
# appear when a file is added: rename the file-scope name, or list the file in
# ORVANE_UNITY_EXCLUDE (paths relative to the source root) to compile it on its own.
# -DORVANE_UNITY=OFF builds file by file.
option(ORVANE_UNITY "Compile each target's sources in batches (unity build)" ON)
set(ORVANE_UNITY_BATCH 8 CACHE STRING "Source files per unity batch")
set(ORVANE_UNITY_EXCLUDE
  tests/engine/block_file_async_test.cpp              # kShift, kBlock as in block_file_test.cpp
  tests/console/win32/keyboard_input_driver_test.cpp  # Drain() as in gdi_selection_test.cpp
  tests/console/win32/gdi_console_test.cpp            # RowText() beside console_fixture.h's
  tests/viewer/file_view_flow_test.cpp                # NumberedLines() beside commands_test_util.h's
  tests/engine/posix/block_file_read_faults_test.cpp  # kShift, kBlock as in block_file_test.cpp
  tests/engine/posix/hive_write_faults_test.cpp       # Bytes(), Sample() as in other engine tests
  tests/platform/posix/read_faults_test.cpp           # Landing as in async_read_test.cpp
  tests/settings/posix/settings_write_faults_test.cpp # ReadText() as in settings_file_test.cpp
)

set(ORVANE_WARNINGS -Wall -Wextra)
if(ORVANE_WERROR)
  list(APPEND ORVANE_WARNINGS -Werror)
endif()

# Test code is built to compile quickly rather than run fast: -Og in place of -O2 saves about a
# third of its compile time, in place of the sanitizer builds' -O1 about two fifths (the
# instrumentation is the same). The libraries under test keep the configuration's optimisation.
if(ORVANE_SANITIZE)
  set(ORVANE_TEST_OPTIONS ${ORVANE_WARNINGS} -Og)
else()
  set(ORVANE_TEST_OPTIONS ${ORVANE_WARNINGS} $<$<CONFIG:RelWithDebInfo,Release>:-Og>)
endif()

# GoogleTest's header (with the standard headers it brings) takes a few seconds of every test
# translation unit to parse: the support library precompiles it once, with the test binaries'
# own options, and every test binary reuses that. GCC rejects a precompiled header built with
# other options, which -Winvalid-pch (with -Werror) turns into a build error rather than a slow
# build. -DORVANE_TEST_PCH=OFF parses the headers in every unit (as a check that each test
# file includes what it uses). (GCC 12 with TSan and the header precompiled warned falsely,
# -Warray-bounds, on a chain of string concatenations when test code was built at -O1; at -Og
# it does not.)
option(ORVANE_TEST_PCH "Precompile GoogleTest's header once for all test binaries" ON)
if(TARGET orvane_testsupport)
  target_compile_options(orvane_testsupport PRIVATE ${ORVANE_TEST_OPTIONS})
  if(ORVANE_TEST_PCH)
    target_precompile_headers(orvane_testsupport PRIVATE <gtest/gtest.h> <filesystem>)
    if(ORVANE_TEST_LAUNCHER)
      set_property(TARGET orvane_testsupport PROPERTY CXX_COMPILER_LAUNCHER ${ORVANE_TEST_LAUNCHER})
    endif()
  endif()
endif()

# Library code: the standard headers most units include take a second or two of every unit to
# parse; they are precompiled once per build, with the libraries' options, and reused by every
# library and the benchmark driver (-DORVANE_PCH=OFF parses them in every unit, as a check that
# each file includes what it uses). The cache takes a unit with a precompiled header only with
# the test launcher's sloppiness, under which it would keep a stale __DATE__: the viewer
# library, whose banner shows the build's time, parses its headers itself. The fuzz build
# (clang, which checks the command line's macros against the header's) does too. GCC 12 reports
# some false -Warray-bounds in inlined std::string code of a unit that uses the precompiled
# header, where the same headers parsed in the unit keep quiet (src/desktop/win32/shell_integration.cpp).
option(ORVANE_PCH "Precompile the common standard headers once for the libraries" ON)
if(ORVANE_PCH AND NOT ORVANE_FUZZ)
  set(pch_host ${CMAKE_BINARY_DIR}/pch/orvane_pch.cpp)
  if(NOT EXISTS ${pch_host})
    file(WRITE ${pch_host} "// Builds the libraries' precompiled header (cmake/OrvaneModules.cmake).\n")
  endif()
  add_library(orvane_pch STATIC ${pch_host})
  target_compile_options(orvane_pch PRIVATE ${ORVANE_WARNINGS})
  target_link_libraries(orvane_pch PRIVATE orvane_system)
  target_precompile_headers(orvane_pch PRIVATE
    <algorithm> <array> <atomic> <chrono> <condition_variable> <cstddef> <cstdint> <cstdio>
    <cstdlib> <cstring> <deque> <functional> <limits> <map> <memory> <mutex> <optional>
    <string> <string_view> <system_error> <thread> <utility> <vector>)
  if(ORVANE_TEST_LAUNCHER)
    set_property(TARGET orvane_pch PROPERTY CXX_COMPILER_LAUNCHER ${ORVANE_TEST_LAUNCHER})
  endif()
endif()

# orvane_use_pch(<target>): compile <target> with the libraries' precompiled header.
function(orvane_use_pch target)
  if(NOT TARGET orvane_pch)
    return()
  endif()
  target_precompile_headers(${target} REUSE_FROM orvane_pch)
  if(ORVANE_TEST_LAUNCHER)
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER ${ORVANE_TEST_LAUNCHER})
  endif()
endfunction()

function(orvane_glob_sources out dir)
  set(patterns ${dir}/*.cpp ${dir}/*.c)
  foreach(sub IN LISTS ORVANE_OS_DIRS)
    list(APPEND patterns ${dir}/${sub}/*.cpp ${dir}/${sub}/*.c)
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${patterns})
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# orvane_unity_sources(<out> <name> <sources...>): the sources to compile for target <name>.
# With ORVANE_UNITY, C++ sources are grouped into batch files build/unity/<name>/batch_<i>.cpp
# that include them by relative path, so the compiler cache still hits when the tree is
# cloned to another folder (CMake's own UNITY_BUILD writes absolute paths). The grouped
# sources stay in the target, marked as headers: IDEs list them and edits rebuild their batch
# (through the batch's dependency file). A batch of one file is that file itself.
function(orvane_unity_sources out name)
  set(srcs ${ARGN})
  if(NOT ORVANE_UNITY)
    set(${out} ${srcs} PARENT_SCOPE)
    return()
  endif()
  set(dir ${CMAKE_BINARY_DIR}/unity/${name})
  set(single)     # compiled on their own
  set(grouped)    # included by a batch
  set(batches)    # each entry: ;-free list of sources joined by |
  set(current)
  foreach(src IN LISTS srcs)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
    if(NOT src MATCHES "\\.cpp$" OR rel IN_LIST ORVANE_UNITY_EXCLUDE)
      list(APPEND single ${src})
      continue()
    endif()
    list(APPEND current ${src})
    list(LENGTH current n)
    if(n EQUAL ORVANE_UNITY_BATCH)
      string(REPLACE ";" "|" joined "${current}")
      list(APPEND batches ${joined})
      set(current)
    endif()
  endforeach()
  if(current)
    string(REPLACE ";" "|" joined "${current}")
    list(APPEND batches ${joined})
  endif()
  set(result ${single})
  set(index 0)
  foreach(joined IN LISTS batches)
    string(REPLACE "|" ";" members "${joined}")
    list(LENGTH members n)
    if(n EQUAL 1)
      list(APPEND result ${members})
      continue()
    endif()
    set(text "// Unity batch of ${name}, generated by cmake/OrvaneModules.cmake.\n")
    foreach(src IN LISTS members)
      file(RELATIVE_PATH inc ${dir} ${src})
      string(APPEND text "#include \"${inc}\"\n")
    endforeach()
    set(batch ${dir}/batch_${index}.cpp)
    # Rewritten only when its list changes, so a reconfigure rebuilds nothing else.
    set(old "")
    if(EXISTS ${batch})
      file(READ ${batch} old)
    endif()
    if(NOT old STREQUAL text)
      file(WRITE ${batch} "${text}")
    endif()
    list(APPEND result ${batch})
    list(APPEND grouped ${members})
    math(EXPR index "${index} + 1")
  endforeach()
  if(grouped)
    set_source_files_properties(${grouped} PROPERTIES HEADER_FILE_ONLY ON)
    list(APPEND result ${grouped})
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# orvane_module(<name> [SHARDS n] [DEPS targets...]) -> library orvane_<name>, test binary
# test_<name>. SHARDS splits a long test binary into n CTest entries <name>.1 .. <name>.n, each
# running every n-th test case (GoogleTest's sharding), so that `ctest -j` spreads it over the
# processors rather than waiting for it at the end; every test case still runs exactly once.
function(orvane_module name)
  cmake_parse_arguments(M "" "SHARDS" "DEPS" ${ARGN})
  set(lib orvane_${name})
  orvane_glob_sources(srcs ${PROJECT_SOURCE_DIR}/src/${name})
  if(srcs)
    orvane_unity_sources(srcs ${lib} ${srcs})
    add_library(${lib} STATIC ${srcs})
    target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${lib} PRIVATE ${ORVANE_WARNINGS})
    target_link_libraries(${lib} PUBLIC ${M_DEPS} orvane_system)
    if(NOT name STREQUAL "viewer")
      orvane_use_pch(${lib})
    endif()
  else()
    add_library(${lib} INTERFACE)
    target_include_directories(${lib} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${lib} INTERFACE ${M_DEPS} orvane_system)
  endif()

  orvane_glob_sources(tests ${PROJECT_SOURCE_DIR}/tests/${name})
  if(tests AND ORVANE_HAVE_GTEST)
    set(exe test_${name})
    orvane_unity_sources(exe_srcs ${exe} ${tests})
    add_executable(${exe} ${exe_srcs})
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_options(${exe} PRIVATE ${ORVANE_TEST_OPTIONS})
    target_link_libraries(${exe} PRIVATE ${lib} orvane_testsupport)
    if(ORVANE_TEST_PCH)
      target_precompile_headers(${exe} REUSE_FROM orvane_testsupport)
      if(ORVANE_TEST_LAUNCHER)
        set_property(TARGET ${exe} PROPERTY CXX_COMPILER_LAUNCHER ${ORVANE_TEST_LAUNCHER})
      endif()
    endif()
    file(GLOB_RECURSE test_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${name}/*.h)
    foreach(f IN LISTS tests test_files)
      file(STRINGS ${f} uses_gmock REGEX "gmock/")
      if(uses_gmock)
        target_link_libraries(${exe} PRIVATE GTest::gmock)
        break()
      endif()
    endforeach()
    # One CTest entry per module binary (or per shard); the binary itself reports each test
    # case. A shard's cost starts the long binaries first when CTest has no timings yet (a
    # fresh build folder), so they do not end up as the tail of the run.
    if(NOT M_SHARDS OR M_SHARDS LESS 2)
      add_test(NAME ${name} COMMAND ${exe} --gtest_brief=1)
      set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS ${name})
    else()
      math(EXPR last "${M_SHARDS} - 1")
      foreach(i RANGE ${last})
        math(EXPR number "${i} + 1")
        add_test(NAME ${name}.${number} COMMAND ${exe} --gtest_brief=1)
        set_tests_properties(${name}.${number} PROPERTIES TIMEOUT 600 LABELS ${name} COST 100
          ENVIRONMENT "GTEST_TOTAL_SHARDS=${M_SHARDS};GTEST_SHARD_INDEX=${i}")
      endforeach()
    endif()
  endif()
endfunction()
