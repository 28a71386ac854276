# GoogleTest: the host's installed package where there is one; otherwise the
# source tree that Debian's googletest package ships (cross builds need it
# compiled for the target). Without either the tests are off (KVAT_BUILD_TESTS
# is turned off for this configure run) and a warning says so.
set(KVAT_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest source tree for cross builds")
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest QUIET)
endif()
if(NOT TARGET GTest::gtest_main AND NOT EXISTS ${KVAT_GOOGLETEST_SOURCE}/CMakeLists.txt)
  # Only the tests need it: the programs build all the same.
  message(WARNING "GoogleTest was not found (no installed package, no source tree in "
          "KVAT_GOOGLETEST_SOURCE=${KVAT_GOOGLETEST_SOURCE}), so the tests are off; the programs "
          "still build. To turn the tests on, install GoogleTest (Debian: googletest libgtest-dev) "
          "or point KVAT_GOOGLETEST_SOURCE at its source tree.")
  set(KVAT_BUILD_TESTS OFF)
  return()
endif()
if(NOT TARGET GTest::gtest_main)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KVAT_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # The source tree names its targets GTest::gtest and GTest::gtest_main itself
  # from release 1.11 on; older trees need the names made here.
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endif()
include(GoogleTest)
