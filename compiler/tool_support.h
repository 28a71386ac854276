// What kvat, kvatref and unkvat share of a run: names taken as kvat takes
// them, and the end of the run.
#pragma once

#include "compiler/name_buffer.h"

// The command-line name as the user typed it: while this lives, every file
// of the run is looked up in that spelling first (see setTypedName).
class TypedNameInUse {
 public:
  TypedNameInUse() = default;
  ~TypedNameInUse();
  TypedNameInUse(const TypedNameInUse&) = delete;
  TypedNameInUse& operator=(const TypedNameInUse&) = delete;
  // Keeps a copy of `argument`, to be taken before it is upper-cased; false
  // when no memory could be had for it (then nothing is looked up so).
  bool take(const char* argument);

 private:
  NameBuffer spelling_;
};

// Upper-cases the letters a to z of `name` in place, as kvat does with its
// argument; every other byte stays.
void upperCaseName(char* name);

// True when something of that name is there (a file, a folder, a link),
// looked up as kvat looks names up; a name whose lookup fails counts as
// there, so that nothing is taken for absent on a guess.
bool nameTaken(const char* name);

// The name as a comment line shows it: a long one by its last 100 bytes.
const char* shownName(const char* name);

// Ends a run: a console that could not take its output fails it.
int endRun(int status);
