// What a PO tool makes (a PO file, a source), written where the user asked:
// the standard output, a stream or device the name leads to, or a file
// replaced whole as kvat replaces its files, put in place only once every
// message of the run has been written.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/output_stream.h"
#include "platform/replace_file.h"

// One run's product, from write to place.
class Product {
 public:
  Product() = default;
  // A file written but not put in place is dropped: the old one stands.
  ~Product();
  Product(const Product&) = delete;
  Product& operator=(const Product&) = delete;

  // Writes `bytes`: to the standard output untranslated (`name`
  // nullptr); into the stream the program has open, the character device or
  // the FIFO with a reader that `name` leads to (see OutputStream::open;
  // the messages so far are written out first on these, so that they never
  // stand inside the product when both go to one place); else as the file
  // `name`, under a temporary name beside it, never through a link (see
  // beginReplacement), not yet in place. False after a FATAL message (a
  // FIFO that no one reads among them, found without waiting); an existing
  // file then stands as it was.
  bool write(const char* name, std::string_view bytes);

  // Ends the run's writing once every message of the run has been written
  // (consoleFlush): only then is a file written renamed over its place.
  // False when a message could not be written (the old file then stands as
  // it was, and nothing more can be told), or after a FATAL message when
  // the file cannot be put in place.
  bool place();

 private:
  const char* name_ = nullptr;
  Replacement replacement_;
  bool pending_ = false;  // a file written, waiting for place
};

// The file that `-o VALUE` names: nullptr (the standard output) for "-", as
// for most command-line tools; a file named "-" is "./-". `value` nullptr
// (no -o) gives nullptr too.
const char* productFileName(const char* value);

// True when `output` (nullptr: the standard output) leads to the file
// `input`; then a FATAL message says that nothing is written over it.
bool outputReplacesInput(const char* output, const char* input);
