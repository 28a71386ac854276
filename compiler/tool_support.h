// What kvat, kvatref and unkvat share of a run: the name they are given
// taken and checked as kvat takes it, the buffers of the run, and its end.
#pragma once

#include <cstddef>

#include "platform/name_buffer.h"
#include "compiler/reference_table.h"
#include "compiler/source_charset.h"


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

// What a program refuses of the name it is given, beyond one too short.
struct NameRules {
  // The name as the too-short message calls it: "source name", "file name".
  const char* kind = "source name";
  // The third character from the end may not be 'C': the compiled file
  // would be the named file itself (kvat's own message), or kvat would write
  // its compiled file over the source a tool names (`compiledFileMessage`).
  bool refuseCompiledFileName = false;
  const char* compiledFileMessage = "\n FATAL Error: %s would be overwritten by its own output";
  // A last three characters that make the program's own output the named
  // file (kvatref: "REF").
  const char* ownOutputEnd = nullptr;
};

// The name a run of kvat, kvatref or unkvat is given, taken as kvat takes
// its argument.
class RunName {
 public:
  // Keeps `argument` as typed, so that every file of the run is looked up in
  // that spelling first, and upper-cases it in place: from then on it is the
  // name of the run, in every message.
  void take(char* argument);
  // False after the FATAL message when the name cannot be the run's: its
  // own name (after its last folder separator) has fewer than three
  // characters to replace, or `rules` refuse it, or no memory was had for
  // the typed spelling. No file has been touched then.
  bool accept(const NameRules& rules) const;
  char* name() const { return name_; }

 private:
  TypedNameInUse typed_;
  bool typedKept_ = false;
  char* name_ = nullptr;
};

// A zero-filled block of `count` elements of `size` bytes for the run, kept
// until the program ends; null after the FATAL message "not enough memory".
void* allocateForRun(std::size_t count, std::size_t size);

// An empty reference table for the run, kept until the program ends; null
// after the FATAL message "not enough memory".
ReferenceTable* allocateReferenceTable();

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

// A program's run: takes its command line, returns its exit status.
using ProgramRun = int (*)(int argc, char** argv);

// Runs `run` and returns its status. When memory runs out on the way
// (std::bad_alloc), the temporaries of the moment are removed, the run is
// told " FATAL Error:  not enough memory" and its status is 1. A library
// that ends the process itself (libgettextpo, whose allocations exit with
// its own "PROGRAM: memory exhausted", status 1) still has the temporaries
// removed and the messages told before written. Every program's main goes
// through it.
int runWithinMemory(ProgramRun run, int argc, char** argv);

// Opens `charset` with the values of --charset and --source-charset (null:
// not given) as a program's command line gives them; `transcoder` is then
// `charset` for a source in UTF-8, null otherwise. Without either option
// nothing is opened. False after the FATAL Error that names the option, its
// value and what is wrong with it, and `usage` (console text).
bool takeSourceCharset(const char* codePage, const char* source, SourceCharset& charset,
                       LineTranscoder*& transcoder, const char* usage);
