# What an installation holds beside the programs, the CMake package for
# other projects, and the binary packages CPack makes of it all. Nothing is
# installed unless KVAT_INSTALL is on (see the top-level CMakeLists.txt).
include(CMakePackageConfigHelpers)

# Who answers for the packages: the Maintainer of the .deb, the contact of
# its copyright file, the signature of its changelog.
set(KVAT_PACKAGE_MAINTAINER "The kvat developers <kvat-developers@kvat.example>" CACHE STRING
    "Name and address of the packages' maintainer")

set(KVAT_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kvat)
set(KVAT_PACKAGING_DIR ${CMAKE_CURRENT_BINARY_DIR}/packaging)

# The licence in Debian's machine-readable copyright format, made from
# LICENSE (see kvat_licence.cmake): its holder, and its text with each line
# indented and each empty line a lone full stop.
string(REPLACE "\n" "\n " licence_text " ${KVAT_LICENCE_TEXT}")
string(REPLACE "\n \n" "\n .\n" licence_text "${licence_text}")
file(WRITE ${KVAT_PACKAGING_DIR}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: kvat\n"
     "Upstream-Contact: ${KVAT_PACKAGE_MAINTAINER}\n\n"
     "Files: *\n"
     "Copyright: ${KVAT_LICENCE_HOLDER}\n"
     "License: Expat\n\n"
     "License: Expat\n"
     "${licence_text}\n")
configure_file(cmake/debian/changelog.in ${KVAT_PACKAGING_DIR}/changelog @ONLY)

# On POSIX hosts the manual pages and the changelog are installed compressed,
# as man and Debian expect (gzip -n: no name or time in the header, so the
# same sources give the same bytes).
set(installed_man_pages ${KVAT_MAN_PAGES})
set(installed_changelog "")
find_program(KVAT_GZIP gzip)
if(NOT WIN32 AND KVAT_GZIP)
  set(compressed "")
  foreach(source IN LISTS KVAT_MAN_PAGES ITEMS ${KVAT_PACKAGING_DIR}/changelog)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
    cmake_path(GET source FILENAME name)
    set(copy ${KVAT_PACKAGING_DIR}/compressed/${name})
    add_custom_command(OUTPUT ${copy}.gz
                       COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
                       COMMAND ${KVAT_GZIP} -9nf ${copy}
                       DEPENDS ${source}
                       VERBATIM)
    list(APPEND compressed ${copy}.gz)
  endforeach()
  add_custom_target(kvat_compressed_documents ALL DEPENDS ${compressed})
  list(POP_BACK compressed installed_changelog)
  set(installed_man_pages ${compressed})
elseif(NOT WIN32)
  message(STATUS "No gzip: the manual pages are installed uncompressed, without a changelog")
endif()

if(KVAT_INSTALL)
  install(FILES ${installed_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES LICENSE README.md ${KVAT_PACKAGING_DIR}/copyright ${installed_changelog} DESTINATION ${KVAT_DOC_DIR})
  # Every page of doc/, in a folder of that name, where the README's links lead.
  install(DIRECTORY doc/ DESTINATION ${KVAT_DOC_DIR}/doc FILES_MATCHING PATTERN "*.md")
  install(FILES examples/demo.txt examples/demo.ref examples/errors.txt examples/errors.ref
          DESTINATION ${KVAT_DOC_DIR}/examples)

  # find_package(kvat CONFIG): the programs, kvat_add_texts,
  # kvat_add_translations and kvat_add_preview. The package holds programs only, so it suits a
  # consumer of any word size.
  set(KVAT_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kvat)
  install(EXPORT kvat-targets NAMESPACE kvat:: DESTINATION ${KVAT_PACKAGE_DIR})
  write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/kvat-config-version.cmake
                                   VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
  install(FILES cmake/kvat-config.cmake ${CMAKE_CURRENT_BINARY_DIR}/kvat-config-version.cmake
                cmake/kvat_texts.cmake cmake/kvat_run_compiler.cmake
                cmake/kvat_translations.cmake cmake/kvat_run_tool.cmake cmake/kvat_preview.cmake
          DESTINATION ${KVAT_PACKAGE_DIR})
endif()

# cpack in a build folder: a .deb and a .tar.gz on POSIX hosts, a .zip from
# the Windows build. A project that includes this one keeps its own packages.
if(PROJECT_IS_TOP_LEVEL)
  set(CPACK_PACKAGE_NAME kvat)
  set(CPACK_PACKAGE_VENDOR "The kvat developers")
  set(CPACK_PACKAGE_CONTACT "${KVAT_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KVAT_PACKAGE_MAINTAINER}")
  # The summary and the description name every program the packages install
  # (the test PackageDescription.NamesEveryProgram holds them to it); the PO
  # tools are built only where their libraries are.
  if(KVAT_PO_TOOLS)
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
        "Text compiler; kvatref, unkvat, kvat2po, po2kvat, kvatview, parclear, scrclear")
    string(CONCAT po_tools_description
        "kvat2po and po2kvat carry the texts into the PO files translators work in\n"
        "and the translations back, within the texts' limits. kvatview draws every\n"
        "text in its box, as a page or on the console, marking what does not fit.\n")
  else()
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Text compiler with kvatref, unkvat, parclear and scrclear")
    set(po_tools_description "")
  endif()
  string(CONCAT CPACK_PACKAGE_DESCRIPTION
      "A writer keeps an application's texts in one source, each text under a header\n"
      "that gives its number and limits. kvat checks every header against the\n"
      "application's reference file and every text against its limits, reports\n"
      "every error of the source in one run, and writes the compiled text file the\n"
      "application reads. kvatref makes a reference file from a source and lists\n"
      "one as the skeleton of a source; unkvat turns a compiled file back into its\n"
      "source.\n"
      "${po_tools_description}"
      "parclear removes par.xxx from the current folder, and scrclear has the\n"
      "command interpreter clear the screen. A CMake package compiles texts in\n"
      "another project's build.")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
  set(CPACK_STRIP_FILES TRUE)
  set(CPACK_SOURCE_IGNORE_FILES "/build/" "/\\\\.git")
  if(WIN32)
    set(CPACK_GENERATOR ZIP)
  else()
    set(CPACK_GENERATOR DEB TGZ)
  endif()
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  include(CPack)
endif()
