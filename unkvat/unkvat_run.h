// unkvat's run: its command line, the compiled file read whole, and its
// source printed on the standard output.
#pragma once

// The program: unkvat [--no-ref] [--first N] [--charset CP]
// [--source-charset ENC] NAME.CXT. Returns the exit status.
int runDecompiler(int argc, char** argv);
