# kvat_add_preview(<target> SOURCE <NAME.TXT> [CHARSET <code page>]
#                  [OUTPUT_VARIABLE <variable>])
#
# Makes the target <target>, built by default, that draws every text of the
# source SOURCE (with its NAME.REF beside it, as kvat_add_texts takes one)
# in its box with kvatview: the page
# ${CMAKE_CURRENT_BINARY_DIR}/<target>/<the source's name>.html, one
# self-contained HTML file to open in any browser. CHARSET is the code page
# of the source (kvatview's default, CP437, without it). The page is drawn
# again when the source, its reference file or kvatview changes. A text that
# does not fit, or any other error of the source, fails the build after
# kvatview's messages; the page is written all the same and shows each
# error at its text.
#
# The page's full name is the target's property KVAT_PREVIEW_PAGES and,
# with OUTPUT_VARIABLE, that variable in the caller's scope.
if(NOT COMMAND _kvat_text_source)
  include("${CMAKE_CURRENT_LIST_DIR}/kvat_texts.cmake")
endif()

function(kvat_add_preview target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SOURCE;CHARSET;OUTPUT_VARIABLE" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kvat_add_preview: unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_SOURCE)
    message(FATAL_ERROR "kvat_add_preview: no SOURCE given for ${target}")
  endif()
  if(NOT TARGET kvat::kvatview)
    message(FATAL_ERROR "kvat_add_preview: this kvat comes without kvatview: it is built only where gettext's "
                        "libgettextpo, GNU libunistring and iconv were found when kvat was configured (Debian: "
                        "libgettextpo-dev libunistring-dev)")
  endif()
  _kvat_text_source(kvat_add_preview "${arg_SOURCE}")
  set(options "")
  if(arg_CHARSET)
    list(APPEND options --charset "${arg_CHARSET}")
  endif()
  set(run_tool "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/kvat_run_tool.cmake")
  set(page_folder "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(page "${page_folder}/${source_name}.html")
  add_custom_command(
    OUTPUT "${page}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${page_folder}"
    COMMAND "${CMAKE_COMMAND}" -P "${run_tool}" -- "$<TARGET_FILE:kvat::kvatview>" ${options}
            -o "${page}" "${source_path}"
    DEPENDS "${source_path}" "${reference_path}" kvat::kvatview "${run_tool}"
    COMMENT "Drawing the texts of ${source_path} in their boxes"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${page}")
  set_property(TARGET ${target} PROPERTY KVAT_PREVIEW_PAGES "${page}")
  if(arg_OUTPUT_VARIABLE)
    set(${arg_OUTPUT_VARIABLE} "${page}" PARENT_SCOPE)
  endif()
endfunction()
