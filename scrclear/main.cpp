#include <cstdint>
#include <cstdlib>

#include "platform/command.h"

// The interpreter clears the screen; this program hands it "cls" and passes
// its return code on. Arguments are ignored. The exit status is the low 8
// bits of the result on every host, so -1 gives 255.
int main() { std::exit(static_cast<std::uint8_t>(runCommand("cls"))); }
