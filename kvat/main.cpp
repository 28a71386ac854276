/*
 * Hands runCompiler to runWithinMemory and exits with the status that returns.
 */
#include <cstdlib>

#include "cli/tool_support.h"
#include "kvat/driver.h"

int main(int argc, char** argv) { std::exit(runWithinMemory(runCompiler, argc, argv)); }
