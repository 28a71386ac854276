// Starting a program and waiting for it: the tests' way to run the built
// programs.
#pragma once

// Runs `arguments[0]` (a path) with `arguments` (nullptr-terminated) in the
// folder `workingFolder`, with the environment `environment` (nullptr-
// terminated "NAME=value" strings; nullptr: this process's own). Standard
// input comes from the null device; standard output goes to the file
// `outputFile` (created or truncated), or to the null device when nullptr;
// standard error to `errorFile` likewise, or stays this process's own when
// nullptr. Returns the exit status (0 to 255), or -1 when the program could
// not be started or did not end normally.
int runProgram(const char* const* arguments, const char* const* environment, const char* workingFolder,
               const char* outputFile, const char* errorFile);
