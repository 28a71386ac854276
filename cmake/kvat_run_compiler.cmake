# Runs kvat on the source SOURCE in the folder FOLDER for kvat_add_texts:
#
#   cmake -DKVAT=... -DSOURCE=... -DFOLDER=... -DORIGINAL=... [-DCHARSET=...]
#         [-DSOURCE_CHARSET=...] -P kvat_run_compiler.cmake
#
# ORIGINAL is the source the writer edits, of which SOURCE is the copy. kvat
# tells its diagnostics as compilers do (--diagnostics=gnu), naming ORIGINAL
# (--display-name): "ORIGINAL:LINE:COLUMN: error: MESSAGE" lines, the form
# editors and IDEs link to, notes after them, and a summary. A successful
# run stays quiet unless kvat warned. A failed one shows kvat's lines, then a
# line that names ORIGINAL (and the log NAME.CER beside SOURCE, when kvat
# left one), and fails. CHARSET and SOURCE_CHARSET, when not empty, are
# kvat's --charset and --source-charset.
set(charsets "")
if(NOT CHARSET STREQUAL "")
  list(APPEND charsets "--charset=${CHARSET}")
endif()
if(NOT SOURCE_CHARSET STREQUAL "")
  list(APPEND charsets "--source-charset=${SOURCE_CHARSET}")
endif()
execute_process(COMMAND "${KVAT}" --diagnostics=gnu "--display-name=${ORIGINAL}" ${charsets} -- "${FOLDER}/${SOURCE}"
                WORKING_DIRECTORY "${FOLDER}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(STRIP "${output}" output)
if(status EQUAL 0)
  string(FIND "${output}" ": warning: " warned)
  if(warned GREATER_EQUAL 0)
    message("${output}")
  endif()
  return()
endif()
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
message("${output}\n${failure}")
message(FATAL_ERROR "kvat ended with status ${status}")
