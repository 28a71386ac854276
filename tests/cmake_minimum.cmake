# Fails unless every place that names the CMake this project needs names the
# same release: the build, the presets, the consumer project, the package's
# check and the README.
#
#   cmake -DSOURCE_DIR=<kvat's source tree> -P cmake_minimum.cmake
set(places
  "CMakeLists.txt|cmake_minimum_required\\(VERSION ([0-9]+\\.[0-9]+)\\)"
  "tests/consumer/CMakeLists.txt|cmake_minimum_required\\(VERSION ([0-9]+\\.[0-9]+)\\)"
  "CMakePresets.json|\"cmakeMinimumRequired\": { \"major\": ([0-9]+), \"minor\": ([0-9]+)"
  "cmake/kvat-config.cmake|CMAKE_VERSION VERSION_LESS ([0-9]+\\.[0-9]+)\\)"
  "README.md|The programs need CMake ([0-9]+\\.[0-9]+)")
set(expected "")
foreach(place IN LISTS places)
  string(REPLACE "|" ";" fields "${place}")
  list(GET fields 0 file)
  list(GET fields 1 pattern)
  file(READ "${SOURCE_DIR}/${file}" text)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "${file} names no CMake release")
  endif()
  set(found "${CMAKE_MATCH_1}")
  if(CMAKE_MATCH_2)
    set(found "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")
  endif()
  if(expected STREQUAL "")
    set(expected "${found}")
  elseif(NOT found STREQUAL expected)
    message(FATAL_ERROR "${file} asks for CMake ${found}, CMakeLists.txt for ${expected}")
  endif()
endforeach()
message("CMake ${expected} everywhere")
