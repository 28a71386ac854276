# _kvat_refuse_source(<command> <file> <text>): stops the configuration over
# one file that <command> was given: first the file and the message in the
# form editors link to, printed as they stand (a fatal error's text is
# wrapped, which would cut a path with blanks), then the fatal error.
function(_kvat_refuse_source command file text)
  message("${file}: error: ${text}")
  message(FATAL_ERROR "${command}: ${text}, for the source named above")
endfunction()

# _kvat_po_file(<command> <target> <po> <languages_var>): the PO file <po>
# (relative to the current source folder) of one language among those in the
# caller's list variable named <languages_var>, which takes it: po_path and
# language set in the caller's scope. A missing file, or a second one of a
# language, stops the configuration with _kvat_refuse_source.
function(_kvat_po_file command target po languages_var)
  set(known "${${languages_var}}")
  cmake_path(ABSOLUTE_PATH po BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE po_path)
  if(NOT EXISTS "${po_path}" OR IS_DIRECTORY "${po_path}")
    _kvat_refuse_source(${command} "${po_path}" "no such PO file")
  endif()
  cmake_path(GET po_path STEM LAST_ONLY language)
  if(language IN_LIST known)
    _kvat_refuse_source(${command} "${po_path}" "a second PO file for the language ${language} in ${target}")
  endif()
  list(APPEND known "${language}")
  set(${languages_var} "${known}" PARENT_SCOPE)
  set(po_path "${po_path}" PARENT_SCOPE)
  set(language "${language}" PARENT_SCOPE)
endfunction()

# _kvat_text_source(<command> <source>): the files kvat reads and writes for
# the text source <source> (relative to the current source folder), set in
# the caller's scope: source_path, source_name, source_folder, compiled_name
# (NAME.CXT), reference_path (NAME.REF as kvat finds it) and
# reference_copy_name (the spelling that a copy of it beside a copy of the
# source takes). A missing source or reference file stops the configuration
# with _kvat_refuse_source.
function(_kvat_text_source command source)
  cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE
             OUTPUT_VARIABLE source_path)
  if(NOT EXISTS "${source_path}" OR IS_DIRECTORY "${source_path}")
    _kvat_refuse_source(${command} "${source_path}" "no such text source")
  endif()
  cmake_path(GET source_path FILENAME source_name)
  cmake_path(GET source_path PARENT_PATH source_folder)
  string(LENGTH "${source_name}" name_length)
  if(name_length LESS 3)
    message(FATAL_ERROR "${command}: the source name ${source_name} is too short (3 characters at least)")
  endif()

  # The names kvat derives from the upper-cased source name: the last three
  # characters replaced for the reference file, the third from the end for
  # the compiled file.
  string(TOUPPER "${source_name}" upper_name)
  math(EXPR stem_length "${name_length} - 3")
  string(SUBSTRING "${upper_name}" 0 ${stem_length} stem)
  math(EXPR tail_start "${name_length} - 2")
  string(SUBSTRING "${upper_name}" ${tail_start} 2 tail)
  set(reference_name "${stem}REF")
  set(compiled_name "${stem}C${tail}")

  # The spelling kvat tries first: the source's name as typed, each letter
  # of REF in the letter case of the one it replaces.
  string(SUBSTRING "${source_name}" 0 ${stem_length} typed_reference_name)
  foreach(position RANGE 2)
    math(EXPR replaced_at "${stem_length} + ${position}")
    string(SUBSTRING "${source_name}" ${replaced_at} 1 replaced)
    string(SUBSTRING "REF" ${position} 1 letter)
    if(replaced MATCHES "^[a-z]$")
      string(TOLOWER "${letter}" letter)
    endif()
    string(APPEND typed_reference_name "${letter}")
  endforeach()

  set(reference_path "")
  if(EXISTS "${source_folder}/${typed_reference_name}")
    set(reference_path "${source_folder}/${typed_reference_name}")
  elseif(EXISTS "${source_folder}/${reference_name}")
    set(reference_path "${source_folder}/${reference_name}")
  else()
    file(GLOB candidates LIST_DIRECTORIES false "${source_folder}/*")
    foreach(candidate IN LISTS candidates)
      cmake_path(GET candidate FILENAME candidate_name)
      string(TOUPPER "${candidate_name}" upper_candidate)
      if(upper_candidate STREQUAL reference_name)
        set(reference_path "${candidate}")
        break()
      endif()
    endforeach()
  endif()
  if(reference_path STREQUAL "")
    _kvat_refuse_source(${command} "${source_path}" "no reference file ${reference_name} beside it")
  endif()
  # The copy takes the spelling kvat tries first, so that kvat reads it
  # whatever an earlier build left beside it.
  set(reference_copy_name "${typed_reference_name}")
  foreach(variable IN ITEMS source_path source_name source_folder compiled_name reference_path
                            reference_copy_name)
    set(${variable} "${${variable}}" PARENT_SCOPE)
  endforeach()
endfunction()

# kvat_add_texts(<target> SOURCES <NAME.TXT>... [CHARSET <code page>]
#                [SOURCE_CHARSET <encoding>] [OUTPUT_VARIABLE <variable>])
#
# Makes the target <target>, built by default, that compiles each text
# source with kvat against the reference file beside it (NAME.REF, found as
# kvat finds it: in the letter case of the source's name first, then in
# upper case, then in any letter case).
# kvat writes beside its source, so it runs on copies in
# ${CMAKE_CURRENT_BINARY_DIR}/<target>/, in the source's folder relative to
# ${CMAKE_CURRENT_SOURCE_DIR}; the source tree stays as it is. A source is
# compiled again when it, its reference file or kvat itself changes. kvat's
# diagnostics are in the form editors link to ("<source>:<line>:<column>:
# error: <message>", naming the source the writer edits by its absolute
# path), as compilers write them. When kvat fails, the build fails after
# them with a last line that names that source; kvat's log NAME.CER stays
# beside the copy.
#
# CHARSET is the program's code page (kvat --charset; kvat's default,
# CP437, without it); SOURCE_CHARSET the encoding the sources are written
# in (kvat --source-charset): UTF-8, or the code page (the default).
#
# The compiled files' full names, in the order of SOURCES, are the target's
# property KVAT_COMPILED_TEXTS and, with OUTPUT_VARIABLE, that variable in
# the caller's scope.

function(kvat_add_texts target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT_VARIABLE;CHARSET;SOURCE_CHARSET" "SOURCES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kvat_add_texts: unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  foreach(option IN ITEMS CHARSET SOURCE_CHARSET)
    if(${option} IN_LIST arg_KEYWORDS_MISSING_VALUES)
      message(FATAL_ERROR "kvat_add_texts: ${option} given without a value")
    endif()
  endforeach()
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "kvat_add_texts: no SOURCES given for ${target}")
  endif()
  if(NOT TARGET kvat::kvat)
    message(FATAL_ERROR "kvat_add_texts: there is no kvat::kvat program (find_package(kvat) or add_subdirectory first)")
  endif()

  set(compiled_files "")
  set(reference_copies "")
  foreach(source IN LISTS arg_SOURCES)
    _kvat_text_source(kvat_add_texts "${source}")

    # Sources of the same name in different folders get folders of their own.
    cmake_path(RELATIVE_PATH source_folder BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
               OUTPUT_VARIABLE relative_folder)
    if(relative_folder MATCHES "^\\.\\.(/|$)" OR IS_ABSOLUTE "${relative_folder}")
      string(MD5 folder_hash "${source_folder}")
      set(relative_folder "outside-${folder_hash}")
    endif()
    set(work_folder "${CMAKE_CURRENT_BINARY_DIR}/${target}/${relative_folder}")
    cmake_path(NORMAL_PATH work_folder)
    set(compiled_path "${work_folder}/${compiled_name}")
    cmake_path(NORMAL_PATH compiled_path)

    if(compiled_path IN_LIST compiled_files)
      _kvat_refuse_source(kvat_add_texts "${source_path}" "compiles into ${compiled_path}, as another source of ${target} does")
    endif()

    # Sources that share a reference file (ab.txt and ab.dat: AB.REF) share
    # its copy, and one rule makes it.
    set(reference_copy "${work_folder}/${reference_copy_name}")
    if(NOT reference_copy IN_LIST reference_copies)
      add_custom_command(
        OUTPUT "${reference_copy}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${work_folder}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${reference_path}" "${reference_copy}"
        DEPENDS "${reference_path}"
        VERBATIM)
      list(APPEND reference_copies "${reference_copy}")
    endif()

    add_custom_command(
      OUTPUT "${compiled_path}"
      BYPRODUCTS "${work_folder}/${source_name}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${work_folder}"
      COMMAND "${CMAKE_COMMAND}" -E copy "${source_path}" "${work_folder}/${source_name}"
      COMMAND "${CMAKE_COMMAND}" "-DKVAT=$<TARGET_FILE:kvat::kvat>" "-DSOURCE=${source_name}"
              "-DFOLDER=${work_folder}" "-DORIGINAL=${source_path}"
              "-DCHARSET=${arg_CHARSET}" "-DSOURCE_CHARSET=${arg_SOURCE_CHARSET}"
              -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/kvat_run_compiler.cmake"
      DEPENDS "${source_path}" "${reference_copy}" kvat::kvat
              "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/kvat_run_compiler.cmake"
      COMMENT "Compiling texts ${source_path}"
      VERBATIM)
    list(APPEND compiled_files "${compiled_path}")
  endforeach()

  add_custom_target(${target} ALL DEPENDS ${compiled_files})
  set_property(TARGET ${target} PROPERTY KVAT_COMPILED_TEXTS "${compiled_files}")
  if(arg_OUTPUT_VARIABLE)
    set(${arg_OUTPUT_VARIABLE} "${compiled_files}" PARENT_SCOPE)
  endif()
endfunction()
