#include <cstdlib>

#include "compiler/driver.h"

int main(int argc, char** argv) { std::exit(runCompiler(argc, argv)); }
