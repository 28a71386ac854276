#include "unkvat/decompiler.h"

int main(int argc, char** argv) { return runDecompiler(argc, argv); }
