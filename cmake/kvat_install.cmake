# kvat_install_program(<target>): installs the program <target> into the
# programs' folder and exports it as kvat::<target>, both to the installed
# package (find_package(kvat)) and, as an alias, to projects that pull this
# one in with add_subdirectory or FetchContent.
function(kvat_install_program target)
  install(TARGETS ${target} EXPORT kvat-targets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  add_executable(kvat::${target} ALIAS ${target})
endfunction()
