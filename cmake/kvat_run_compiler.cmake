# Runs kvat on the source SOURCE in the folder FOLDER for kvat_add_texts:
#
#   cmake -DKVAT=... -DSOURCE=... -DFOLDER=... -DORIGINAL=... -P kvat_run_compiler.cmake
#
# ORIGINAL is the source the writer edits, of which SOURCE is the copy. A
# successful run stays quiet. A failed one shows kvat's console, then each
# of kvat's errors as "ORIGINAL:LINE: error: MESSAGE" (an error without a
# line as "ORIGINAL: error: MESSAGE"), the form editors and IDEs link to the
# line, then a line that names ORIGINAL (and the log NAME.CER beside SOURCE,
# when kvat left one), and fails.
execute_process(COMMAND "${KVAT}" "${SOURCE}" WORKING_DIRECTORY "${FOLDER}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0)
  return()
endif()
string(REPLACE "\r\n" "\n" output "${output}")
message("${output}\n")

# The console cut into lines as a list: the characters a list would take for
# its own (a semicolon, a backslash before one, brackets that hide them) are
# stood in for while the lines are read, and given back in each line.
string(REPLACE "\\" "<kvat-backslash>" kept "${output}")
string(REPLACE "[" "<kvat-open>" kept "${kept}")
string(REPLACE "]" "<kvat-close>" kept "${kept}")
string(REPLACE ";" "<kvat-semicolon>" kept "${kept}")
string(REPLACE "\n" ";" lines "${kept}")
# kvat names the source in capitals (a to z only), as its messages show it.
string(TOUPPER "${SOURCE}" shown_name)
string(REPLACE "[" "<kvat-open>" shown_name "${shown_name}")
string(REPLACE "]" "<kvat-close>" shown_name "${shown_name}")
string(LENGTH " ${shown_name}(" prefix_length)
set(editor_lines "")
foreach(line IN LISTS lines)
  string(FIND "${line}" " ${shown_name}(" named_at)
  set(after_name "")
  if(named_at EQUAL 0)
    string(SUBSTRING "${line}" ${prefix_length} -1 after_name)
  endif()
  if(after_name MATCHES "^([0-9]+)\\): (FATAL )?Error: (.*)$")
    string(APPEND editor_lines "${ORIGINAL}:${CMAKE_MATCH_1}: error: ${CMAKE_MATCH_3}\n")
  elseif(line MATCHES "^ FATAL Error: (.*)$")
    string(APPEND editor_lines "${ORIGINAL}: error: ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
string(REPLACE "<kvat-semicolon>" ";" editor_lines "${editor_lines}")
string(REPLACE "<kvat-backslash>" "\\" editor_lines "${editor_lines}")
string(REPLACE "<kvat-open>" "[" editor_lines "${editor_lines}")
string(REPLACE "<kvat-close>" "]" editor_lines "${editor_lines}")
# The log is named only when kvat left one: a missing text or a file that
# could not be opened is told on the console alone.
string(TOUPPER "${SOURCE}" log_name)
string(REGEX REPLACE "...$" "CER" log_name "${log_name}")
set(failure "kvat could not compile ${ORIGINAL}")
if(EXISTS "${FOLDER}/${log_name}")
  string(APPEND failure "; errors of the source are also in the log beside its copy in ${FOLDER}")
endif()
# Printed as they stand: a fatal error's text would be wrapped, and the
# writer's source not found whole in it.
message("${editor_lines}${failure}")
message(FATAL_ERROR "kvat ended with status ${status}")
