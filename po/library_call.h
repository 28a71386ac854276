// Calls into libgettextpo with its problems told: the one call in progress,
// whose handlers print each problem at its place and leave a fatal one by
// longjmp, as the library demands. Private to the PO module.
#pragma once

#include <csetjmp>
#include <memory>
#include <type_traits>

#include <gettext-po.h>

// The library's files and iterators, freed when they go.
struct PoFileFree {
  void operator()(po_file_t file) const { po_file_free(file); }
};
struct PoIteratorFree {
  void operator()(po_message_iterator_t iterator) const { po_message_iterator_free(iterator); }
};
using PoFileHandle = std::unique_ptr<std::remove_pointer_t<po_file_t>, PoFileFree>;
using PoIteratorHandle = std::unique_ptr<std::remove_pointer_t<po_message_iterator_t>, PoIteratorFree>;

// What a call in progress shows and counts.
struct LibraryCall {
  const char* shownName = nullptr;  // the file as messages name it
  bool showWarnings = true;
  int errors = 0;
  std::jmp_buf abandon;
};

// Reads the file `hostName` into `file`; false when the library found an
// error. Kept apart from its callers so that nothing with a destructor
// lives in the frame a fatal error leaves by longjmp.
bool readWithLibrary(const char* hostName, LibraryCall& call, po_file_t& file);

// Has the library write `file` as the file `name`; false when it told an
// error. Apart from its callers for the same reason.
bool writeWithLibrary(po_file_t file, const char* name, LibraryCall& call);
