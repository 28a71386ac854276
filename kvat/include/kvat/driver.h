// The command line of kvat: one run from the banner to the exit status.
#pragma once

// Runs the compiler on its command line and returns the exit status: 0 after
// the compiled text file was written, 1 after every failure. Options stand
// before the source name (--diagnostics=console|gnu|json,
// --display-name=PATH; "--" ends them); the source name is upper-cased in
// place. The single arguments "--help" and "--version" are answered on the
// standard output, with status 0, before any file is touched. All console
// output has been written out on return.
int runCompiler(int argc, char** argv);
