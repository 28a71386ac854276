# Lists each test the last ctest run skipped, with the reason it gave:
#
#   cmake -DLOG=<build>/Testing/Temporary/LastTest.log -P skip_reasons.cmake
#
# ctest runs it after the tests (CTestCustom.cmake in the build folder), so
# that the reasons stand below its summary, which says only "(Skipped)". A
# test names its reason with GTEST_SKIP() << "..."; one without says so.
# Nothing here fails the run: a missing log lists nothing.
#
# While ctest runs, the log of this run is still LOG.tmp; LOG is the last
# run's.
if(EXISTS "${LOG}.tmp")
  set(LOG "${LOG}.tmp")
elseif(NOT EXISTS "${LOG}")
  return()
endif()
file(READ "${LOG}" log)
string(REGEX MATCHALL ": Skipped\n[^\n]*\n*\\[  SKIPPED \\] [^ \n]+" skips "${log}")
if(NOT skips)
  return()
endif()
set(lines "")
foreach(skip IN LISTS skips)
  string(REGEX MATCH ": Skipped\n([^\n]*)\n*\\[  SKIPPED \\] ([^ \n]+)" parts "${skip}")
  set(reason "${CMAKE_MATCH_1}")
  if(reason STREQUAL "")
    set(reason "(the test gave no reason)")
  endif()
  string(APPEND lines "\t${CMAKE_MATCH_2}: ${reason}\n")
endforeach()
message("Why they were skipped on this host:\n${lines}")
