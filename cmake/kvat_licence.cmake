# The licence as LICENSE gives it, for --version and the packages: its name
# (KVAT_LICENCE_NAME, from the title "NAME License"), its holder
# (KVAT_LICENCE_HOLDER: the years and names after "Copyright (c)") and its
# text after the copyright line (KVAT_LICENCE_TEXT).
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
# Read here, not copied by a rule: a changed LICENSE configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
if(NOT licence MATCHES "^([^\n]+) License\n\nCopyright \\(c\\) ([^\n]*)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE does not begin with \"NAME License\" and a line \"Copyright (c) HOLDER\"")
endif()
set(KVAT_LICENCE_NAME "${CMAKE_MATCH_1}")
set(KVAT_LICENCE_HOLDER "${CMAKE_MATCH_2}")
set(KVAT_LICENCE_TEXT "${CMAKE_MATCH_3}")
