# Build settings of the desktop module (after orvane_module(desktop)).

# The product's website: where the update checker fetches its file and what the About box
# links to. A placeholder until the project has a site of its own.
set(ORVANE_WEBSITE "https://www.example.org/orvane/" CACHE STRING "The product's website address")
target_compile_definitions(orvane_settings PRIVATE ORVANE_WEBSITE="${ORVANE_WEBSITE}")

# The regular-expression library's licence notice, kept once as a text file: compiled into the
# credits and installed beside the program.
set(ORVANE_PCRE2_LICENCE ${PROJECT_SOURCE_DIR}/src/desktop/pcre2_licence.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ORVANE_PCRE2_LICENCE})
file(READ ${ORVANE_PCRE2_LICENCE} licence_text)
set(licence_inc ${CMAKE_BINARY_DIR}/generated/desktop/pcre2_licence.inc)
set(licence_new "R\"licence(${licence_text})licence\"\n")
set(licence_old "")
if(EXISTS ${licence_inc})
  file(READ ${licence_inc} licence_old)
endif()
if(NOT licence_old STREQUAL licence_new)
  file(WRITE ${licence_inc} "${licence_new}")
endif()
target_include_directories(orvane_desktop PRIVATE ${CMAKE_BINARY_DIR}/generated/desktop)
if(WIN32)
  install(FILES ${ORVANE_PCRE2_LICENCE} DESTINATION bin RENAME PCRE2-LICENCE.txt)
  target_link_libraries(orvane_desktop PUBLIC shlwapi ole32 uuid)
else()
  install(FILES ${ORVANE_PCRE2_LICENCE} DESTINATION share/doc/orvane RENAME PCRE2-LICENCE.txt)
endif()

# The Windows tests install the integration from the program's resources and run a stand-in
# for the program that records its command line.
if(WIN32 AND TARGET test_desktop)
  add_executable(command_line_recorder ${PROJECT_SOURCE_DIR}/tests/desktop/win32/recorder/main.cpp)
  target_link_options(command_line_recorder PRIVATE -static)
  add_dependencies(test_desktop command_line_recorder orvane_resources)
  target_link_libraries(test_desktop PRIVATE ${CMAKE_BINARY_DIR}/orvane_resources.o)
  target_compile_definitions(test_desktop PRIVATE
    ORVANE_RECORDER_PROGRAM="$<TARGET_FILE:command_line_recorder>")
endif()

# End to end under Wine and Xvfb (x86_64 only, the build these machines run): the About box,
# the update notice against a loopback HTTP server, the consent question. Skipped when a tool
# is missing.
if(WIN32 AND CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64" AND TARGET test_desktop)
  add_executable(dialog_probe ${PROJECT_SOURCE_DIR}/tests/desktop/win32/e2e/dialog_probe.cpp)
  target_link_options(dialog_probe PRIVATE -static)
  add_dependencies(test_desktop dialog_probe)
  add_test(NAME desktop_e2e
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/desktop/win32/e2e/desktop_e2e.sh $<TARGET_FILE:orvane>
                   $<TARGET_FILE:dialog_probe> ${CMAKE_BINARY_DIR}/e2e/desktop)
  set_tests_properties(desktop_e2e PROPERTIES COST 200 SKIP_RETURN_CODE 77 TIMEOUT 400 LABELS desktop RESOURCE_LOCK wine_desktop)
endif()
