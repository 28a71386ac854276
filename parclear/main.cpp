#include <cstdlib>

#include "parclear/parameter_file.h"

// Arguments are ignored: the program deals with its one file only.
int main() { std::exit(removeOpenableFile(kParameterFileName)); }
