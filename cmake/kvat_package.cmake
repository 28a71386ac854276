# What an installation holds beside the programs and man pages, the CMake
# package for other projects, and the binary packages CPack makes of it all.
include(CMakePackageConfigHelpers)

set(KVAT_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kvat)
install(FILES LICENSE README.md DESTINATION ${KVAT_DOC_DIR})
install(FILES examples/demo.txt examples/demo.ref examples/errors.txt examples/errors.ref
        DESTINATION ${KVAT_DOC_DIR}/examples)

# find_package(kvat CONFIG): the programs and kvat_add_texts. The package
# holds programs only, so it suits a consumer of any word size.
set(KVAT_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kvat)
install(EXPORT kvat-targets NAMESPACE kvat:: DESTINATION ${KVAT_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/kvat-config-version.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES cmake/kvat-config.cmake ${CMAKE_CURRENT_BINARY_DIR}/kvat-config-version.cmake
              cmake/kvat_texts.cmake cmake/kvat_run_compiler.cmake
              cmake/kvat_translations.cmake cmake/kvat_run_tool.cmake
        DESTINATION ${KVAT_PACKAGE_DIR})

# cpack in a build folder: a .deb and a .tar.gz on POSIX hosts, a .zip from
# the Windows build. A project that includes this one keeps its own packages.
if(PROJECT_IS_TOP_LEVEL)
  set(CPACK_PACKAGE_NAME kvat)
  set(CPACK_PACKAGE_VENDOR "The kvat developers")
  set(CPACK_PACKAGE_CONTACT "The kvat developers")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Text compiler for numbered texts, with kvatref, unkvat, parclear and scrclear")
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
