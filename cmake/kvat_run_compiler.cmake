# Runs kvat on the source SOURCE in the folder FOLDER (cmake -DKVAT=...
# -DSOURCE=... -DFOLDER=... -P kvat_run_compiler.cmake) for kvat_add_texts.
# A successful run stays quiet; a failed one shows kvat's console and fails.
execute_process(COMMAND "${KVAT}" "${SOURCE}" WORKING_DIRECTORY "${FOLDER}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  string(REPLACE "\r\n" "\n" output "${output}")
  message("${output}\n")
  message(FATAL_ERROR "kvat could not compile ${FOLDER}/${SOURCE} (status ${status}); "
                      "its messages are above; errors of the source are also in the log beside it")
endif()
