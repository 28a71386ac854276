// A command interpreter for hosts that have none of their own: installed as
// command.com beside scrclear, it knows the one command "/c cls".
#include <cstdio>

#include "platform/dos_name.h"

namespace {

// What clear(1) sends to an ANSI terminal: cursor home, erase the display,
// erase the scroll-back.
constexpr char kClearScreen[] = "\x1b[H\x1b[2J\x1b[3J";
constexpr char kBadCommand[] = "Bad command or file name\n";

}  // namespace

// "/c cls" (letters in any case) clears the terminal and returns 0, or 1 when
// the sequence could not be written; anything else is refused with a message
// on standard error and status 1.
int main(int argc, char** argv) {
  if (argc == 3 && equalIgnoringAsciiCase(argv[1], "/c") && equalIgnoringAsciiCase(argv[2], "cls")) {
    bool written = std::fwrite(kClearScreen, 1, sizeof kClearScreen - 1, stdout) == sizeof kClearScreen - 1;
    bool closed = std::fclose(stdout) == 0;
    return written && closed ? 0 : 1;
  }
  static_cast<void>(std::fputs(kBadCommand, stderr));
  return 1;
}
