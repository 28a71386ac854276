/*
 * Runs the compiler through runWithinMemory and exits with its result.
 */
#include <cstdlib>

#include "compiler/driver.h"
#include "compiler/tool_support.h"

int main(int argc, char** argv) { std::exit(runWithinMemory(runCompiler, argc, argv)); }
