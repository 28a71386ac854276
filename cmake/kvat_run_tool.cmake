# Runs one of kvat's tools for kvat_add_translations:
#
#   cmake [-DPO=<LANG.PO>] -P kvat_run_tool.cmake -- <program> <argument>...
#
# What the tool says goes to the build's output as it stands: run with
# --diagnostics=gnu, its messages are the lines editors and IDEs link to
# ("<LANG.PO>:<line>: error: ...", "<template>:<line>:<column>: error:
# ...", "PROGRAM: error: ..."), and po2kvat's summary of a PO file ends
# them. A tool that fails fails the build after its messages, with PO the
# full name po2kvat was given the PO file under.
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
  message(FATAL_ERROR "usage: cmake [-DPO=LANG.PO] -P kvat_run_tool.cmake -- PROGRAM ARGUMENT...")
endif()
list(GET command 0 program)
cmake_path(GET program STEM program_name)

execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
# message() ends the lines with its own line feed.
string(STRIP "${output}" output)
if(NOT output STREQUAL "")
  message("${output}")
endif()

if(NOT status EQUAL 0)
  # Printed as it stands: a fatal error's text would be wrapped, and the
  # PO file's name not found whole in it.
  if(DEFINED PO)
    message("${program_name} could not write the texts of ${PO}")
  endif()
  message(FATAL_ERROR "${program_name} ended with status ${status}")
endif()
