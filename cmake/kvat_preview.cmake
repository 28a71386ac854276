# kvat_add_preview(<target> SOURCE <NAME.TXT> [CHARSET <code page>] [SOURCE_CHARSET <encoding>]
#                  [TRANSLATIONS <LANG.PO> [CHARSET <code page>] ...]
#                  [OUTPUT_VARIABLE <variable>])
#
# Makes the target <target>, built by default, that draws every text of the
# source SOURCE (with its NAME.REF beside it, as kvat_add_texts takes one)
# in its box with kvatview: the page
# ${CMAKE_CURRENT_BINARY_DIR}/<target>/<the source's name>.html, one
# self-contained HTML file to open in any browser. CHARSET is the code page
# of the source (kvatview's default, CP437, without it; beside a
# translation, without it, the code page the PO file's header names).
# SOURCE_CHARSET is the encoding the source is written in: UTF-8, whose
# text lines kvatview turns into the code page CHARSET (give it beside
# translations), or the code page itself (the default). Each
# PO file of TRANSLATIONS adds the page
# ${CMAKE_CURRENT_BINARY_DIR}/<target>/<language>/<the source's name>.html,
# <language> the PO file's name without its extension, each text's
# translation beside its original as po2kvat reads it; the CHARSET after a
# PO file is the code page its texts are written in (without it, the
# source's). A page is drawn again when the source, its reference file, its
# PO file or kvatview changes. A text that does not fit, or any other error
# of the source or a translation, fails the build after kvatview's messages
# (in the form editors link to); the page is written all the same and shows
# each error at its text. An untranslated or fuzzy text is shown, and fails
# nothing.
#
# The pages' full names are the target's property KVAT_PREVIEW_PAGES and,
# with OUTPUT_VARIABLE, that variable in the caller's scope: the source's
# page first, then one per PO file in their order.
if(NOT COMMAND _kvat_text_source)
  include("${CMAKE_CURRENT_LIST_DIR}/kvat_texts.cmake")
endif()

function(kvat_add_preview target)
  # A PO file and its CHARSET pair up, which cmake_parse_arguments cannot
  # say: the arguments are read one by one. "-" stands for a code page not
  # given.
  set(arg_SOURCE "")
  set(arg_CHARSET "")
  set(arg_SOURCE_CHARSET "")
  set(arg_OUTPUT_VARIABLE "")
  set(po_files "")
  set(po_charsets "")
  set(keyword "")
  set(unexpected "")
  foreach(argument IN LISTS ARGN)
    if(argument MATCHES "^(SOURCE|CHARSET|SOURCE_CHARSET|OUTPUT_VARIABLE|TRANSLATIONS)$")
      # CHARSET after TRANSLATIONS names the last PO file's code page.
      if(argument STREQUAL "CHARSET" AND keyword MATCHES "^(TRANSLATIONS|PO)$")
        set(keyword PO_CHARSET)
      else()
        set(keyword "${argument}")
      endif()
    elseif(keyword MATCHES "^(TRANSLATIONS|PO)$")
      list(APPEND po_files "${argument}")
      list(APPEND po_charsets "-")
      set(keyword PO)
    elseif(keyword STREQUAL "PO_CHARSET")
      list(POP_BACK po_charsets)
      list(APPEND po_charsets "${argument}")
      set(keyword PO)
    elseif(keyword MATCHES "^(SOURCE|CHARSET|SOURCE_CHARSET|OUTPUT_VARIABLE)$")
      set(arg_${keyword} "${argument}")
      set(keyword "")
    else()
      list(APPEND unexpected "${argument}")
    endif()
  endforeach()
  if(unexpected)
    message(FATAL_ERROR "kvat_add_preview: unexpected arguments: ${unexpected}")
  endif()
  if(keyword STREQUAL "SOURCE_CHARSET")
    message(FATAL_ERROR "kvat_add_preview: SOURCE_CHARSET without an encoding for ${target}")
  endif()
  if(keyword STREQUAL "PO_CHARSET")
    message(FATAL_ERROR "kvat_add_preview: CHARSET without a code page after the PO files of ${target}")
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
  set(source_options "")
  set(template_options "")
  if(arg_CHARSET)
    list(APPEND source_options --charset "${arg_CHARSET}")
    list(APPEND template_options --template-charset "${arg_CHARSET}")
  endif()
  # kvatview reads the source, and beside a translation the template, in
  # this encoding.
  if(arg_SOURCE_CHARSET)
    list(APPEND source_options --source-charset "${arg_SOURCE_CHARSET}")
    list(APPEND template_options --source-charset "${arg_SOURCE_CHARSET}")
  endif()
  set(run_tool "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/kvat_run_tool.cmake")
  set(page_folder "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(page "${page_folder}/${source_name}.html")
  add_custom_command(
    OUTPUT "${page}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${page_folder}"
    COMMAND "${CMAKE_COMMAND}" -P "${run_tool}" -- "$<TARGET_FILE:kvat::kvatview>" --diagnostics=gnu
            ${source_options} -o "${page}" "${source_path}"
    DEPENDS "${source_path}" "${reference_path}" kvat::kvatview "${run_tool}"
    COMMENT "Drawing the texts of ${source_path} in their boxes"
    VERBATIM)
  set(pages "${page}")
  set(languages "")
  foreach(po po_charset IN ZIP_LISTS po_files po_charsets)
    _kvat_po_file(kvat_add_preview ${target} "${po}" languages)
    set(translation_options ${template_options})
    if(NOT po_charset STREQUAL "-")
      list(APPEND translation_options --charset "${po_charset}")
    elseif(arg_CHARSET)
      list(APPEND translation_options --charset "${arg_CHARSET}")
    endif()
    set(language_page "${page_folder}/${language}/${source_name}.html")
    add_custom_command(
      OUTPUT "${language_page}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${page_folder}/${language}"
      COMMAND "${CMAKE_COMMAND}" -P "${run_tool}" -- "$<TARGET_FILE:kvat::kvatview>"
              --diagnostics=gnu ${translation_options} --translation "${po_path}" -o "${language_page}"
              "${source_path}"
      DEPENDS "${po_path}" "${source_path}" "${reference_path}" kvat::kvatview "${run_tool}"
      COMMENT "Drawing the texts of ${source_path} beside their translations in ${po_path}"
      VERBATIM)
    list(APPEND pages "${language_page}")
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${pages})
  set_property(TARGET ${target} PROPERTY KVAT_PREVIEW_PAGES "${pages}")
  if(arg_OUTPUT_VARIABLE)
    set(${arg_OUTPUT_VARIABLE} "${pages}" PARENT_SCOPE)
  endif()
endfunction()
