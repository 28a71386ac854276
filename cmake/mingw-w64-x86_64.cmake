# Cross build for 64-bit Windows with Debian's mingw-w64 (the -posix thread
# model, which std::thread and the test framework need). Programs are linked
# statically so that they run without any of the compiler's DLLs; CTest starts
# every test program under Wine, through run_under_wine.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KVAT_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KVAT_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KVAT_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KVAT_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KVAT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run_under_wine.sh CACHE STRING
    "Runs the Windows programs on this host")
