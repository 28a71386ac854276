# kvat_add_translations(<target> TEMPLATE <NAME.TXT> [PO <LANG.PO>...]
#                       [CHARSET <code page>] [USE_FUZZY] [POT <file>]
#                       [OUTPUT_VARIABLE <variable>])
#
# Makes the target <target>, built by default, that compiles each PO file
# into the program's own compiled file for its language: po2kvat writes a
# source from the PO file and the template (TEMPLATE, a source with its
# NAME.REF beside it, as kvat_add_texts takes one), and kvat compiles it
# against the template's reference file, in
# ${CMAKE_CURRENT_BINARY_DIR}/<target>/<the PO file's name without .po>/:
# po/de.po gives <target>/de/GAME.CXT for texts/game.txt. CHARSET is the code
# page the program shows (po2kvat's and kvat2po's default without it);
# USE_FUZZY takes fuzzy translations too. A language is compiled again when
# its PO file, the template, the reference file, po2kvat or kvat changes, and
# only then. An error of po2kvat or kvat fails the build with its messages,
# each also in the form editors link to ("<LANG.PO>:<line>: error: ...", at
# the line of the text's msgstr); po2kvat's summary of the PO file and its
# warnings are shown on success.
#
# Two targets that write into the source tree run only when asked:
# <target>-pot writes the template POT (default: <template's name>.pot in
# the folder of the first PO file, or in po/ without one) with kvat2po, its
# references naming the template from the current source folder, and
# <target>-merge writes it too and then brings each PO file up to date with
# it (msgmerge --update; changed texts become fuzzy, no backup is kept).
#
# The compiled files' full names, in the order of PO, are the target's
# property KVAT_COMPILED_TEXTS and, with OUTPUT_VARIABLE, that variable in
# the caller's scope.
if(NOT COMMAND _kvat_text_source)
  include("${CMAKE_CURRENT_LIST_DIR}/kvat_texts.cmake")
endif()

function(kvat_add_translations target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "USE_FUZZY" "TEMPLATE;CHARSET;POT;OUTPUT_VARIABLE" "PO")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kvat_add_translations: unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_TEMPLATE)
    message(FATAL_ERROR "kvat_add_translations: no TEMPLATE given for ${target}")
  endif()
  if(NOT TARGET kvat::kvat)
    message(FATAL_ERROR "kvat_add_translations: there is no kvat::kvat program (find_package(kvat) or add_subdirectory first)")
  endif()
  if(NOT TARGET kvat::po2kvat OR NOT TARGET kvat::kvat2po)
    message(FATAL_ERROR "kvat_add_translations: this kvat comes without po2kvat and kvat2po, so it cannot compile "
                        "translations: they are built only where gettext's libgettextpo was found when kvat was "
                        "configured (Debian: libgettextpo-dev)")
  endif()

  _kvat_text_source(kvat_add_translations "${arg_TEMPLATE}")
  set(tool_options "")
  if(arg_CHARSET)
    list(APPEND tool_options --charset "${arg_CHARSET}")
  endif()
  set(translation_options ${tool_options})
  if(arg_USE_FUZZY)
    list(APPEND translation_options --use-fuzzy)
  endif()
  set(run_tool "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/kvat_run_tool.cmake")
  set(run_compiler "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/kvat_run_compiler.cmake")

  set(po_paths "")
  set(compiled_files "")
  set(languages "")
  foreach(po IN LISTS arg_PO)
    cmake_path(ABSOLUTE_PATH po BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE po_path)
    if(NOT EXISTS "${po_path}" OR IS_DIRECTORY "${po_path}")
      _kvat_refuse_source(kvat_add_translations "${po_path}" "no such PO file")
    endif()
    cmake_path(GET po_path STEM LAST_ONLY language)
    if(language IN_LIST languages)
      _kvat_refuse_source(kvat_add_translations "${po_path}" "a second PO file for the language ${language} in ${target}")
    endif()
    list(APPEND languages "${language}")
    list(APPEND po_paths "${po_path}")

    set(work_folder "${CMAKE_CURRENT_BINARY_DIR}/${target}/${language}")
    set(compiled_path "${work_folder}/${compiled_name}")
    add_custom_command(
      OUTPUT "${compiled_path}"
      BYPRODUCTS "${work_folder}/${source_name}" "${work_folder}/${reference_copy_name}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${work_folder}"
      COMMAND "${CMAKE_COMMAND}" -E copy "${reference_path}" "${work_folder}/${reference_copy_name}"
      COMMAND "${CMAKE_COMMAND}" "-DPO=${po_path}" -P "${run_tool}" -- "$<TARGET_FILE:kvat::po2kvat>"
              --diagnostics=gnu --template "${source_path}"
              ${translation_options} -o "${work_folder}/${source_name}" "${po_path}"
      COMMAND "${CMAKE_COMMAND}" "-DKVAT=$<TARGET_FILE:kvat::kvat>" "-DSOURCE=${source_name}"
              "-DFOLDER=${work_folder}" "-DORIGINAL=${work_folder}/${source_name}" -P "${run_compiler}"
      DEPENDS "${po_path}" "${source_path}" "${reference_path}" kvat::po2kvat kvat::kvat "${run_tool}"
              "${run_compiler}"
      COMMENT "Compiling translation ${po_path}"
      VERBATIM)
    list(APPEND compiled_files "${compiled_path}")
  endforeach()

  add_custom_target(${target} ALL DEPENDS ${compiled_files})
  set_property(TARGET ${target} PROPERTY KVAT_COMPILED_TEXTS "${compiled_files}")
  if(arg_OUTPUT_VARIABLE)
    set(${arg_OUTPUT_VARIABLE} "${compiled_files}" PARENT_SCOPE)
  endif()

  # The template and the merge write into the source tree: no dependency of
  # the ordinary build, run only when asked.
  if(arg_POT)
    cmake_path(ABSOLUTE_PATH arg_POT BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE pot_path)
  else()
    if(po_paths)
      list(GET po_paths 0 first_po)
      cmake_path(GET first_po PARENT_PATH pot_folder)
    else()
      set(pot_folder "${CMAKE_CURRENT_SOURCE_DIR}/po")
    endif()
    cmake_path(GET source_name STEM LAST_ONLY template_stem)
    set(pot_path "${pot_folder}/${template_stem}.pot")
  endif()
  # The template's references (#: texts/game.txt:3) name the source from
  # the current source folder, the same on every machine that writes it.
  cmake_path(RELATIVE_PATH source_path BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
             OUTPUT_VARIABLE template_reference)
  add_custom_target(${target}-pot
    COMMAND "${CMAKE_COMMAND}" -P "${run_tool}" -- "$<TARGET_FILE:kvat::kvat2po>" --diagnostics=gnu
            "--display-name=${source_path}" ${tool_options} -o "${pot_path}" "${template_reference}"
    WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    COMMENT "Writing the template ${pot_path}"
    VERBATIM)
  add_dependencies(${target}-pot kvat::kvat2po)

  find_program(KVAT_MSGMERGE_PROGRAM msgmerge DOC "gettext's msgmerge, for the targets <target>-merge")
  set(merge_commands "")
  if(KVAT_MSGMERGE_PROGRAM OR NOT po_paths)
    foreach(po_path IN LISTS po_paths)
      list(APPEND merge_commands
           COMMAND "${KVAT_MSGMERGE_PROGRAM}" --quiet --update --backup=none --previous "${po_path}" "${pot_path}")
    endforeach()
  else()
    set(merge_commands
        COMMAND "${CMAKE_COMMAND}" -E echo "msgmerge was not found when this build was configured (Debian: gettext)"
        COMMAND "${CMAKE_COMMAND}" -E false)
  endif()
  add_custom_target(${target}-merge ${merge_commands}
    COMMENT "Bringing the translations of ${target} up to date with ${pot_path}"
    VERBATIM)
  add_dependencies(${target}-merge ${target}-pot)
endfunction()
