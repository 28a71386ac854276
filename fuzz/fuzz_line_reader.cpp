// The line reader against a byte-at-a-time model of its contract, on
// in-memory streams that may fail at a chosen offset and that may put the
// interesting bytes across the boundary of the reader's block.
//
// Input: [limit + 2, modulo kMaxSourceLine + 3][flags][a][b] then the data.
//   flags bit 0: every read from offset a + 256 * b of the data on fails;
//   flags bit 1: kReadBlockSize - a filler bytes stand before the data.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include "compiler/line_reader.h"
#include "fuzz/fuzz_support.h"

namespace {

struct MemorySource {
  const std::string* bytes;
  std::size_t position;
  std::size_t failAt;  // reads at or after this offset fail
};

ssize_t readMemory(void* cookie, char* buffer, std::size_t size) {
  auto* source = static_cast<MemorySource*>(cookie);
  if (source->position >= source->failAt) {
    errno = EIO;
    return -1;
  }
  std::size_t end = source->bytes->size() < source->failAt ? source->bytes->size() : source->failAt;
  std::size_t count = end - source->position < size ? end - source->position : size;
  std::memcpy(buffer, source->bytes->data() + source->position, count);
  source->position += count;
  return static_cast<ssize_t>(count);
}

// A stream over a memory file that holds `content`.
std::FILE* memoryFile(const std::string& content) {
  static const int memory = ::memfd_create("fuzz_line_reader", MFD_CLOEXEC);
  if (memory < 0 || ::ftruncate(memory, 0) != 0 ||
      ::pwrite(memory, content.data(), content.size(), 0) != static_cast<ssize_t>(content.size()) ||
      ::lseek(memory, 0, SEEK_SET) != 0) {
    return nullptr;
  }
  return ::fdopen(::dup(memory), "rb");
}

// The contract, one byte per read: a LF ends the line, and so does any byte
// read once `limit` bytes are stored; a CR before the end is dropped.
struct ModelReader {
  const std::string* bytes;
  std::size_t position;
  std::size_t end;  // first byte that cannot be read
};

// Not instrumented for coverage: it runs over every byte of the filler, and
// its branches are the harness's, not the product's.
__attribute__((no_sanitize("coverage"))) int modelReadLine(ModelReader& model, char* line, std::size_t& count,
                                                           std::int16_t limit) {
  count = 0;
  for (;;) {
    if (model.position >= model.end) return 0;
    char byte = (*model.bytes)[model.position++];
    if (byte == '\n' || static_cast<long>(count) >= limit) {
      if (count > 0 && line[count - 1] == '\r') --count;
      return 1;
    }
    line[count++] = byte;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  auto limit = static_cast<std::int16_t>(data[0] % (kMaxSourceLine + 3) - 2);
  std::uint8_t flags = data[1];
  std::size_t failOffset = data[2] + 256u * data[3];

  // Filler lines of 61 bytes, so that line ends fall anywhere near the
  // block boundary.
  static const std::string fillerLines = [] {
    std::string lines;
    for (std::size_t i = 0; i < kReadBlockSize; ++i) lines.push_back(i % 61 == 60 ? '\n' : 'f');
    return lines;
  }();
  std::string content;
  if (flags & 2) content.assign(fillerLines, 0, kReadBlockSize - data[2]);
  std::size_t dataStart = content.size();
  content.append(reinterpret_cast<const char*>(data + 4), size - 4);
  std::size_t failAt = (flags & 1) ? dataStart + failOffset : static_cast<std::size_t>(-1);

  MemorySource source{&content, 0, failAt};
  std::FILE* file = nullptr;
  if (flags & 1) {
    cookie_io_functions_t functions = {readMemory, nullptr, nullptr, nullptr};
    file = ::fopencookie(&source, "rb", functions);
  } else {
    // A stream over a real file reads as the compiler's does; an unbuffered
    // cookie stream would be read one byte per call.
    file = memoryFile(content);
  }
  if (file == nullptr) fuzz_support::fail("cannot open the stream");

  static SourceReader reader;  // 64 KiB: too big for every run's stack
  openSourceReader(reader, file);
  std::size_t room = limit > 0 ? static_cast<std::size_t>(limit) : 0;
  ModelReader model{&content, 0, content.size() < failAt ? content.size() : failAt};
  // A read at the end of the data fails too when the failure lies there.
  bool modelFails = failAt <= content.size();
  std::unique_ptr<char[]> expected(new char[room + 1]);
  std::size_t expectedLength = 0;
  for (int ended = 0; ended < 2;) {
    int got = readSourceLine(reader, limit);
    int want = modelReadLine(model, expected.get(), expectedLength, limit);
    if (got != want) fuzz_support::fail("result differs from the model");
    // At the end the unfinished rest is delivered too, with its length.
    if (reader.lineLength != expectedLength || std::memcmp(reader.line, expected.get(), expectedLength) != 0) {
      fuzz_support::fail("line differs from the model");
    }
    if (got == 1 && !reader.lineMayHoldNul && std::memchr(reader.line, '\0', reader.lineLength) != nullptr) {
      fuzz_support::fail("a NUL in a line that surely holds none");
    }
    if (want == 0) {
      if (reader.readFailed != modelFails) fuzz_support::fail("failed read not told from the end");
      ++ended;  // a call after the end must report the end again
    }
  }
  std::fclose(file);
  return 0;
}
