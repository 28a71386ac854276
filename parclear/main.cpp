#include <cstdint>
#include <cstdlib>

#include "parclear/parameter_file.h"

// Arguments are ignored: the program deals with its one file only. The exit
// status is the low 8 bits of the result on every host, so -1 gives 255.
int main() { std::exit(static_cast<std::uint8_t>(removeOpenableFile(kParameterFileName))); }
