#!/bin/sh
# Starts a Windows program under Wine for CTest (the emulator of the Windows
# cross build), with address space randomisation off:
#
#   run_under_wine.sh PROGRAM [ARGUMENTS...]
#
# Wine maps a few pages at addresses that Windows fixes, such as the shared
# user data at 0x7ffe0000. Without Wine's preloader, which would keep them free
# and which Debian's Wine does not ship, a mapping that randomisation happens
# to place there makes Wine end the program before it runs: status 1 and no
# output ("failed to map the shared user data", which WINEDEBUG=-all hides),
# and in a test that starts a program, a CreateProcess that fails with
# ERROR_INTERNAL_ERROR. Without randomisation those addresses stay free, for
# the program and for every program it starts, which inherit the setting.
# Where the setting cannot be changed, Wine runs as it is.
machine=$(uname -m)
if setarch "$machine" -R true 2>/dev/null; then
  exec setarch "$machine" -R wine "$@"
fi
exec wine "$@"
