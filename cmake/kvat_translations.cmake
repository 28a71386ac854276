# kvat_add_translations(<target> TEMPLATE <NAME.TXT> [TEMPLATE_CHARSET <code page>]
#                       [TEMPLATE_SOURCE_CHARSET <encoding>]
#                       [PO <LANG.PO>... [CHARSET <code page>]]... [CHARSET <code page>]
#                       [SOURCE_CHARSET <encoding>] [USE_FUZZY] [POT <file>]
#                       [OUTPUT_VARIABLE <variable>])
#
# Makes the target <target>, built by default, that compiles each PO file
# into the program's own compiled file for its language: po2kvat writes a
# source from the PO file and the template (TEMPLATE, a source with its
# NAME.REF beside it, as kvat_add_texts takes one), and kvat compiles it
# against the template's reference file, in
# ${CMAKE_CURRENT_BINARY_DIR}/<target>/<the PO file's name without .po>/:
# po/de.po gives <target>/de/GAME.CXT for texts/game.txt. A CHARSET right
# after the PO files of one PO keyword is the code page their program shows
# (PO ru.po CHARSET CP866 PO pl.po CHARSET CP852); one anywhere else is the
# code page of the PO files that name none (CP437 without it).
# TEMPLATE_CHARSET is the template's code page; without it, the code page
# every PO file is compiled into where that is one, and an error where they
# differ. TEMPLATE_SOURCE_CHARSET is the encoding the template is written
# in (kvat --source-charset): UTF-8, or its code page; without it, the
# SOURCE_CHARSET where that is UTF-8, else the template's code page.
# SOURCE_CHARSET is the encoding the translated sources are written in
# (po2kvat --source-charset), and kvat compiles them in it: UTF-8, or the
# code page of each (the default). USE_FUZZY takes fuzzy translations too. A language is compiled
# again when its PO file, the template, the reference file, po2kvat or kvat
# changes, and only then. An error of po2kvat or kvat fails the build with
# its messages, in the form editors link to ("<LANG.PO>:<line>: error:
# ...", at the line of the text's msgstr); po2kvat's summary of the PO file
# and its warnings are shown on success.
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
  # PO and CHARSET pair up, which cmake_parse_arguments cannot say: the
  # arguments are read one by one. "-" stands for a PO file's code page not
  # given.
  set(arg_PO "")
  set(po_charsets "")
  set(arg_CHARSET "")
  set(arg_TEMPLATE_SOURCE_CHARSET "")
  set(arg_SOURCE_CHARSET "")
  set(arg_USE_FUZZY FALSE)
  set(keyword "")
  set(group_start -1)   # the index of the first PO file of the open PO keyword
  set(unexpected "")
  foreach(argument IN LISTS ARGN)
    if(argument MATCHES "^(TEMPLATE|TEMPLATE_CHARSET|TEMPLATE_SOURCE_CHARSET|SOURCE_CHARSET|POT|OUTPUT_VARIABLE|CHARSET)$")
      if(NOT argument STREQUAL "CHARSET")
        set(group_start -1)
      endif()
      set(keyword "${argument}")
    elseif(argument STREQUAL "PO")
      list(LENGTH arg_PO group_start)
      set(keyword PO)
    elseif(argument STREQUAL "USE_FUZZY")
      set(arg_USE_FUZZY TRUE)
      set(keyword "")
      set(group_start -1)
    elseif(keyword STREQUAL "PO")
      list(APPEND arg_PO "${argument}")
      list(APPEND po_charsets "-")
    elseif(keyword STREQUAL "CHARSET")
      list(LENGTH arg_PO po_count)
      if(group_start GREATER_EQUAL 0 AND group_start LESS po_count)
        math(EXPR last "${po_count} - 1")
        foreach(index RANGE ${group_start} ${last})
          list(REMOVE_AT po_charsets ${index})
          list(INSERT po_charsets ${index} "${argument}")
        endforeach()
      else()
        set(arg_CHARSET "${argument}")
      endif()
      set(group_start -1)
      set(keyword "")
    elseif(keyword MATCHES "^(TEMPLATE|TEMPLATE_CHARSET|TEMPLATE_SOURCE_CHARSET|SOURCE_CHARSET|POT|OUTPUT_VARIABLE)$")
      set(arg_${keyword} "${argument}")
      set(keyword "")
    else()
      list(APPEND unexpected "${argument}")
    endif()
  endforeach()
  if(unexpected)
    message(FATAL_ERROR "kvat_add_translations: unexpected arguments: ${unexpected}")
  endif()
  if(NOT arg_CHARSET)
    set(arg_CHARSET CP437)
  endif()
  list(TRANSFORM po_charsets REPLACE "^-$" "${arg_CHARSET}")
  if(NOT arg_TEMPLATE_CHARSET)
    set(distinct_charsets ${po_charsets})
    list(REMOVE_DUPLICATES distinct_charsets)
    list(LENGTH distinct_charsets charset_count)
    if(charset_count GREATER 1)
      message(FATAL_ERROR "kvat_add_translations: the PO files of ${target} are compiled into several code pages "
                          "(${distinct_charsets}); name the template's with TEMPLATE_CHARSET")
    elseif(charset_count EQUAL 1)
      set(arg_TEMPLATE_CHARSET "${distinct_charsets}")
    else()
      set(arg_TEMPLATE_CHARSET "${arg_CHARSET}")
    endif()
  endif()
  if(NOT arg_TEMPLATE_SOURCE_CHARSET)
    if(arg_SOURCE_CHARSET MATCHES "^[Uu][Tt][Ff]-?8$")
      set(arg_TEMPLATE_SOURCE_CHARSET "${arg_SOURCE_CHARSET}")
    else()
      set(arg_TEMPLATE_SOURCE_CHARSET "${arg_TEMPLATE_CHARSET}")
    endif()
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
  set(tool_options --charset "${arg_TEMPLATE_CHARSET}" --source-charset "${arg_TEMPLATE_SOURCE_CHARSET}")
  set(translation_options --template-charset "${arg_TEMPLATE_CHARSET}"
                          --template-source-charset "${arg_TEMPLATE_SOURCE_CHARSET}")
  if(arg_USE_FUZZY)
    list(APPEND translation_options --use-fuzzy)
  endif()
  set(run_tool "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/kvat_run_tool.cmake")
  set(run_compiler "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/kvat_run_compiler.cmake")

  set(po_paths "")
  set(compiled_files "")
  set(languages "")
  foreach(po po_charset IN ZIP_LISTS arg_PO po_charsets)
    _kvat_po_file(kvat_add_translations ${target} "${po}" languages)
    list(APPEND po_paths "${po_path}")

    set(work_folder "${CMAKE_CURRENT_BINARY_DIR}/${target}/${language}")
    # A source written in UTF-8 is compiled as one, into its code page.
    set(source_options "")
    set(compiler_options "")
    if(arg_SOURCE_CHARSET)
      set(source_options --source-charset "${arg_SOURCE_CHARSET}")
      set(compiler_options "-DCHARSET=${po_charset}" "-DSOURCE_CHARSET=${arg_SOURCE_CHARSET}")
    endif()
    set(compiled_path "${work_folder}/${compiled_name}")
    add_custom_command(
      OUTPUT "${compiled_path}"
      BYPRODUCTS "${work_folder}/${source_name}" "${work_folder}/${reference_copy_name}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${work_folder}"
      COMMAND "${CMAKE_COMMAND}" -E copy "${reference_path}" "${work_folder}/${reference_copy_name}"
      COMMAND "${CMAKE_COMMAND}" "-DPO=${po_path}" -P "${run_tool}" -- "$<TARGET_FILE:kvat::po2kvat>"
              --diagnostics=gnu --template "${source_path}"
              ${translation_options} --charset "${po_charset}" ${source_options} -o "${work_folder}/${source_name}"
              "${po_path}"
      COMMAND "${CMAKE_COMMAND}" "-DKVAT=$<TARGET_FILE:kvat::kvat>" "-DSOURCE=${source_name}"
              "-DFOLDER=${work_folder}" "-DORIGINAL=${work_folder}/${source_name}" ${compiler_options}
              -P "${run_compiler}"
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
