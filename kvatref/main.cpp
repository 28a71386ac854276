/*
 * Hands the command line to runReferenceMaker and returns its exit status.
 */
#include "kvatref/reference_maker.h"

int main(int argc, char** argv) { return runReferenceMaker(argc, argv); }
