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
