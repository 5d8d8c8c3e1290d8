# Third-party dependencies and the flags every target shares.

find_package(Threads REQUIRED)

# Compiler cache: the five presets and CI's fresh clones rebuild the same sources often.
find_program(ORVANE_CCACHE ccache)
if(ORVANE_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${ORVANE_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ORVANE_CCACHE})
  # The test binaries share a precompiled header (OrvaneModules.cmake), which the cache only
  # takes with these sloppiness settings (without them it compiles every test source afresh).
  # Test code only: time_macros would keep a stale __DATE__ in the program's banner.
  set(ORVANE_TEST_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${ORVANE_CCACHE})
endif()

# Flags shared by every Orvane target (sanitizers, static MinGW runtime, system libraries).
add_library(orvane_system INTERFACE)
target_link_libraries(orvane_system INTERFACE Threads::Threads)
if(WIN32)
  # Unicode-free Win32 headers: we call the W functions explicitly where names matter.
  target_compile_definitions(orvane_system INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  target_link_libraries(orvane_system INTERFACE -static)
endif()

if(ORVANE_SANITIZE STREQUAL "address")
  set(san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
elseif(ORVANE_SANITIZE STREQUAL "thread")
  set(san -fsanitize=thread -fno-omit-frame-pointer)
endif()
if(san)
  # Applied globally so GoogleTest and every module are instrumented alike.
  add_compile_options(${san})
  add_link_options(${san})
endif()

# GoogleTest, always built from the distribution's source so every target (native, sanitizers,
# MinGW) uses the same build of it.
# -DORVANE_TESTS=OFF builds the program, its libraries and the benchmark driver only: the i686
# preset, whose binaries these machines cannot run, proves that much.
set(ORVANE_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest source tree")
option(ORVANE_TESTS "Build the test binaries" ON)
if(NOT ORVANE_TESTS)
  set(ORVANE_HAVE_GTEST OFF)
elseif(EXISTS ${ORVANE_GTEST_SOURCE}/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${ORVANE_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL SYSTEM)
  set(ORVANE_HAVE_GTEST ON)
else()
  # The program alone can still be built (scripts/run on a machine set up for running only).
  message(STATUS "GoogleTest source not found at ${ORVANE_GTEST_SOURCE}: tests are not built (run scripts/bootstrap)")
  set(ORVANE_HAVE_GTEST OFF)
endif()

if(ORVANE_HAVE_GTEST)
# Support code shared by all test binaries (temp folders, fixture files) plus gtest_main.
# GoogleMock is linked only into the test binaries whose sources use it (orvane_module), so
# presets that need none never compile it.
file(GLOB ORVANE_TESTSUPPORT_SRCS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
add_library(orvane_testsupport STATIC ${ORVANE_TESTSUPPORT_SRCS})
target_include_directories(orvane_testsupport PUBLIC ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_testsupport PUBLIC GTest::gtest GTest::gtest_main orvane_platform orvane_system)
endif()

# PCRE2 through its POSIX interface and its own 8-bit one (the raw-byte prefilter). Natively
# from the system (libpcre2-dev); for MinGW from the static build scripts/bootstrap leaves in
# ORVANE_PCRE2_ROOT.
add_library(orvane::pcre2 INTERFACE IMPORTED)
if(CMAKE_CROSSCOMPILING)
  if(NOT ORVANE_PCRE2_ROOT)
    # The same cache folder scripts/bootstrap builds into: $ORVANE_DEPS, by default
    # ~/.cache/orvane-deps, so "scripts/bootstrap && cmake --preset win32" works as it stands.
    set(deps "$ENV{ORVANE_DEPS}")
    if(deps STREQUAL "")
      set(deps "$ENV{HOME}/.cache/orvane-deps")
    endif()
    set(ORVANE_PCRE2_ROOT "${deps}/pcre2-${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  if(NOT EXISTS ${ORVANE_PCRE2_ROOT}/include/pcre2posix.h)
    message(FATAL_ERROR "PCRE2 for ${CMAKE_SYSTEM_PROCESSOR} not found in '${ORVANE_PCRE2_ROOT}' (run scripts/bootstrap)")
  endif()
  target_include_directories(orvane::pcre2 INTERFACE ${ORVANE_PCRE2_ROOT}/include)
  target_compile_definitions(orvane::pcre2 INTERFACE PCRE2_STATIC)
  target_link_libraries(orvane::pcre2 INTERFACE
    ${ORVANE_PCRE2_ROOT}/lib/libpcre2-posix.a ${ORVANE_PCRE2_ROOT}/lib/libpcre2-8.a)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(PCRE2POSIX REQUIRED IMPORTED_TARGET libpcre2-posix)
  pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
  target_link_libraries(orvane::pcre2 INTERFACE PkgConfig::PCRE2POSIX PkgConfig::PCRE2)
endif()
