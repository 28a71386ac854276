# Fails unless the footer of every manual page names the release the
# programs' --version gives, as "kvat RELEASE".
#
#   cmake -DSOURCE_DIR=<kvat's source tree> -DRELEASE=<release> -P man_release.cmake
file(GLOB pages "${SOURCE_DIR}/man/*.1")
if(NOT pages)
  message(FATAL_ERROR "no manual pages in ${SOURCE_DIR}/man")
endif()
foreach(page IN LISTS pages)
  file(STRINGS "${page}" title REGEX "^\\.TH " LIMIT_COUNT 1)
  if(NOT title MATCHES "^\\.TH [^ ]+ [0-9]+ \"[^\"]*\" \"([^\"]*)\"")
    message(FATAL_ERROR "${page} has no .TH line with a source")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL "kvat ${RELEASE}")
    message(FATAL_ERROR "${page} names \"${CMAKE_MATCH_1}\"; the release is kvat ${RELEASE}")
  endif()
endforeach()
message("kvat ${RELEASE} in every manual page")
