// Where a product named by the user goes when no file is to be replaced: a
// stream the program already has open, a character device, a FIFO that has a
// reader. Anything else is a file, replaced whole (see replace_file.h).
#pragma once

#include <cstddef>

// What a name leads to, for OutputStream::open.
enum class OutputLead {
  file,        // a file to replace whole: nothing was opened
  stream,      // opened for writing into
  noReader,    // a FIFO that no one reads: nothing was opened, nothing waited for
  unopenable,  // a stream, device or FIFO that cannot be opened for writing
};

// A stream opened for a product; one of the program's own is closed when
// this ends.
class OutputStream {
 public:
  OutputStream() = default;
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  // Decides where `name` leads. A name of a stream the program has open
  // (POSIX: /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, also as
  // the end of the system's links, as /dev/stdout leads to /proc/self/fd/1)
  // is that stream. A name that leads, through links too, to a character
  // device or to a FIFO is opened without waiting: a FIFO without a reader
  // gives noReader. Anything else, and a link that another user owns in a
  // sticky folder, is a file. Windows has none of these: always a file.
  OutputLead open(const char* name);

  // Writes all bytes; false when they could not be (or the standard stream
  // was missing when the program started).
  bool write(const char* bytes, std::size_t size);

  // Closes a stream of the program's own; false when that failed.
  bool close();

 private:
  int handle_ = -1;
  bool own_ = false;
};
