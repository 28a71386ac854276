# kvat_install_program(<target>): installs the program <target> into the
# programs' folder (when KVAT_INSTALL is on; the global property
# KVAT_INSTALLED_PROGRAMS lists them) and exports it as kvat::<target>,
# both to the installed package (find_package(kvat)) and, as an alias, to
# projects that pull this one in with add_subdirectory or FetchContent.
function(kvat_install_program target)
  if(KVAT_INSTALL)
    install(TARGETS ${target} EXPORT kvat-targets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    set_property(GLOBAL APPEND PROPERTY KVAT_INSTALLED_PROGRAMS ${target})
  endif()
  add_executable(kvat::${target} ALIAS ${target})
endfunction()
