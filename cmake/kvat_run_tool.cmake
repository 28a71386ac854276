# Runs one of kvat's tools for kvat_add_translations:
#
#   cmake [-DPO=<LANG.PO>] -P kvat_run_tool.cmake -- <program> <argument>...
#
# What the tool says goes to the build's output (po2kvat's summary of a PO
# file, its warnings; with --diagnostics=gnu the template's errors as
# FILE:LINE:COLUMN lines and its own as "PROGRAM: error: ..."); a tool that
# fails fails the build after its messages.
# With PO, the full name po2kvat was given the PO file under, each of
# po2kvat's messages about it follows also in the form editors and IDEs link
# to: "<LANG.PO>:<line>: error: text <number>: <message>" (or "warning:";
# a limit "<LANG.PO>:<line>: error: line 2 of text <number> has ..."),
# the line being that of the text's msgstr, or "<LANG.PO>: error: <message>"
# for a message about no one text.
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
string(REPLACE "\r\n" "\n" output "${output}")
string(REGEX REPLACE "^\n+" "" output "${output}")
string(REGEX REPLACE "\n+$" "" output "${output}")
if(NOT output STREQUAL "")
  message("${output}")
endif()

# Appends to editor_lines the line "<PO>:<line>: <kind>: <message>" for
# the entry of text <number>, at the line of its msgstr; without the line
# when the entry is not written as an editor writes one.
function(_kvat_tell_entry number kind message)
  set(place "${PO}")
  string(FIND "${po_content}" "\nmsgctxt \"${number}\"\n" entry_at)
  if(entry_at GREATER_EQUAL 0)
    string(SUBSTRING "${po_content}" ${entry_at} -1 entry)
    string(FIND "${entry}" "\nmsgstr" msgstr_at)
    if(msgstr_at GREATER_EQUAL 0)
      math(EXPR before_msgstr "${entry_at} + ${msgstr_at} + 1")
      string(SUBSTRING "${po_content}" 0 ${before_msgstr} before)
      string(LENGTH "${before}" with_line_feeds)
      string(REPLACE "\n" "" before "${before}")
      string(LENGTH "${before}" without_line_feeds)
      # The content was given a line feed in front, which counts for line 1.
      math(EXPR line "${with_line_feeds} - ${without_line_feeds}")
      set(place "${PO}:${line}")
    endif()
  endif()
  set(editor_lines "${editor_lines}${place}: ${kind}: ${message}\n" PARENT_SCOPE)
endfunction()

if(DEFINED PO AND NOT output STREQUAL "")
  file(READ "${PO}" po_content)
  string(REPLACE "\r\n" "\n" po_content "\n${po_content}")
  set(failed FALSE)
  if(NOT status EQUAL 0)
    set(failed TRUE)
  endif()
  string(LENGTH "${PO}: " prefix_length)
  set(editor_lines "")
  # Line by line through the output, without making it a list: a message
  # may quote a translation with semicolons and brackets in it.
  set(rest "${output}\n")
  while(NOT rest STREQUAL "")
    string(FIND "${rest}" "\n" line_end)
    string(SUBSTRING "${rest}" 0 ${line_end} line)
    math(EXPR next_line "${line_end} + 1")
    string(SUBSTRING "${rest}" ${next_line} -1 rest)
    string(FIND "${line}" "${PO}: " named_at)
    string(FIND "${line}" "${PO}:" placed_at)
    if(named_at EQUAL 0)
      string(SUBSTRING "${line}" ${prefix_length} -1 message)
      if(message MATCHES "^text ([0-9]+): (warning: )?(.*)$")
        set(kind error)
        if(CMAKE_MATCH_2)
          set(kind warning)
        endif()
        _kvat_tell_entry("${CMAKE_MATCH_1}" ${kind} "text ${CMAKE_MATCH_1}: ${CMAKE_MATCH_3}")
      elseif(message MATCHES "^((line [0-9]+ of )?text ([0-9]+) has .*)$")
        # A limit, told in the words of the limits.
        _kvat_tell_entry("${CMAKE_MATCH_3}" error "${CMAKE_MATCH_1}")
      elseif(message MATCHES "^warning: fuzzy, so not taken: ((line [0-9]+ of )?text ([0-9]+) has .*)$")
        _kvat_tell_entry("${CMAKE_MATCH_3}" warning "fuzzy, so not taken: ${CMAKE_MATCH_1}")
      elseif(message MATCHES "^warning: (msgctxt \"([0-9]+)\" .*)$")
        _kvat_tell_entry("${CMAKE_MATCH_2}" warning "${CMAKE_MATCH_1}")
      elseif(message MATCHES "^warning: (.*)$")
        string(APPEND editor_lines "${PO}: warning: ${CMAKE_MATCH_1}\n")
      elseif(failed AND NOT message MATCHES "^[0-9]+ (translated|fuzzy|untranslated)")
        string(APPEND editor_lines "${PO}: error: ${message}\n")
      endif()
    elseif(placed_at EQUAL 0)
      # libgettextpo's own messages, and po2kvat's about an entry, name the
      # line already: "<PO>:<line>: text <number>: warning: ..." is a warning.
      math(EXPR after_name "${prefix_length} - 1")
      string(SUBSTRING "${line}" ${after_name} -1 placed)
      if(placed MATCHES "^([0-9]+): warning: ")
        # In the editors' form already.
      elseif(placed MATCHES "^([0-9]+): (text [0-9]+: )warning: (.*)$")
        string(APPEND editor_lines "${PO}:${CMAKE_MATCH_1}: warning: ${CMAKE_MATCH_2}${CMAKE_MATCH_3}\n")
      elseif(failed AND placed MATCHES "^([0-9]+): (.*)$")
        string(APPEND editor_lines "${PO}:${CMAKE_MATCH_1}: error: ${CMAKE_MATCH_2}\n")
      endif()
    endif()
  endwhile()
  if(NOT editor_lines STREQUAL "")
    string(REGEX REPLACE "\n$" "" editor_lines "${editor_lines}")
    message("${editor_lines}")
  endif()
endif()

if(NOT status EQUAL 0)
  # Printed as it stands: a fatal error's text would be wrapped, and the
  # PO file's name not found whole in it.
  if(DEFINED PO)
    message("${program_name} could not write the texts of ${PO}")
  endif()
  message(FATAL_ERROR "${program_name} ended with status ${status}")
endif()
