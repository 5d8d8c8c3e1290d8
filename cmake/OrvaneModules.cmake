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

set(ORVANE_WARNINGS -Wall -Wextra)
if(ORVANE_WERROR)
  list(APPEND ORVANE_WARNINGS -Werror)
endif()

function(orvane_glob_sources out dir)
  set(patterns ${dir}/*.cpp ${dir}/*.c)
  foreach(sub IN LISTS ORVANE_OS_DIRS)
    list(APPEND patterns ${dir}/${sub}/*.cpp ${dir}/${sub}/*.c)
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${patterns})
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# orvane_module(<name> [DEPS targets...]) -> library orvane_<name>, test binary test_<name>.
function(orvane_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  set(lib orvane_${name})
  orvane_glob_sources(srcs ${PROJECT_SOURCE_DIR}/src/${name})
  if(srcs)
    add_library(${lib} STATIC ${srcs})
    target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${lib} PRIVATE ${ORVANE_WARNINGS})
    target_link_libraries(${lib} PUBLIC ${M_DEPS} orvane_system)
  else()
    add_library(${lib} INTERFACE)
    target_include_directories(${lib} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${lib} INTERFACE ${M_DEPS} orvane_system)
  endif()

  orvane_glob_sources(tests ${PROJECT_SOURCE_DIR}/tests/${name})
  if(tests AND ORVANE_HAVE_GTEST)
    set(exe test_${name})
    add_executable(${exe} ${tests})
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_options(${exe} PRIVATE ${ORVANE_WARNINGS})
    target_link_libraries(${exe} PRIVATE ${lib} orvane_testsupport)
    # One CTest entry per module binary; the binary itself reports each test case.
    add_test(NAME ${name} COMMAND ${exe} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS ${name})
  endif()
endfunction()
