# Runs one of kvat's tools for kvat_add_translations:
#   cmake -P kvat_run_tool.cmake -- <program> <arguments>...
# What the tool says goes to the build's output (po2kvat's summary of a PO
# file, its warnings); a tool that fails fails the build after its messages.
set(command "")
set(in_command FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(position RANGE ${last})
  if(in_command)
    list(APPEND command "${CMAKE_ARGV${position}}")
  elseif(CMAKE_ARGV${position} STREQUAL "--")
    set(in_command TRUE)
  endif()
endforeach()
if(NOT command)
  message(FATAL_ERROR "usage: cmake -P kvat_run_tool.cmake -- PROGRAM ARGUMENT...")
endif()
list(GET command 0 program)
cmake_path(GET program STEM program_name)

execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REPLACE "\r\n" "\n" output "${output}")
string(REGEX REPLACE "\n+$" "" output "${output}")
if(NOT output STREQUAL "")
  message("${output}")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${program_name} failed (status ${status}); its messages are above")
endif()
