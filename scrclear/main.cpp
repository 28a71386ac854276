#include <cstdlib>

#include "platform/command.h"

// The interpreter clears the screen; this program hands it "cls" and passes
// its return code on. Arguments are ignored.
int main() { std::exit(runCommand("cls")); }
