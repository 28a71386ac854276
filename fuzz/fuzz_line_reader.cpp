// The line reader against a model of its contract over the whole source at
// once, on in-memory streams that may fail at a chosen offset, that may put
// the interesting bytes across the boundary of the reader's block, and that
// may hold lines that run over several blocks.
//
// Input: [run][flags][a][b] then the data.
//   flags bit 0: every read from offset a + 256 * b of the data on fails;
//   flags bit 1: kReadBlockSize - a filler bytes stand before the data;
//   run: run * 521 bytes of one kind (flags bits 2 and 3: x, blank, CR or
//   NUL) stand right before the data, after the filler.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include "core/line_reader.h"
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

// A line as the reader hands it out: one longer than kKeptLineLength is
// its first kKeptLineLength bytes and then, unless the rest is all blanks,
// a NUL when the rest holds one, else the rest's last kCondensedTailLength
// bytes (or all of it, when shorter) before its trailing blanks.
std::string condensed(std::string_view line) {
  if (line.size() <= kKeptLineLength) return std::string(line);
  std::string_view rest = line.substr(kKeptLineLength);
  std::string result(line.substr(0, kKeptLineLength));
  if (rest.find('\0') != std::string_view::npos) return result + '\0';
  std::size_t last = rest.find_last_not_of(' ');
  if (last == std::string_view::npos) return result;
  std::size_t tail = last + 1 < kCondensedTailLength ? last + 1 : kCondensedTailLength;
  return result + std::string(rest.substr(last + 1 - tail, tail));
}

// The contract over the bytes the stream gives before `failAt`: every LF
// ends a line, a CR just before it dropped; after the last LF the rest is a
// line too unless a read failed, less one 0x1A as the very last byte; a
// byte-order mark at the start is no part of the first line.
// Not instrumented for coverage: its branches are the harness's, not the
// product's.
__attribute__((no_sanitize("coverage"))) std::vector<std::string> modelLines(const std::string& content,
                                                                             std::size_t failAt, bool fails) {
  std::string_view bytes(content.data(), content.size() < failAt ? content.size() : failAt);
  if (!fails && !bytes.empty() && bytes.back() == kEndOfFileMark) bytes.remove_suffix(1);
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t lineFeed; (lineFeed = bytes.find('\n', start)) != std::string_view::npos; start = lineFeed + 1) {
    std::string_view line = bytes.substr(start, lineFeed - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(condensed(line));
  }
  if (!fails && start < bytes.size()) lines.push_back(condensed(bytes.substr(start)));
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::size_t run = data[0] * 521u;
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
  static const char kRunBytes[] = {'x', ' ', '\r', '\0'};
  content.append(run, kRunBytes[(flags >> 2) & 3]);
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
  // A read at the end of the data fails too when the failure lies there.
  bool modelFails = failAt <= content.size();
  std::vector<std::string> expected = modelLines(content, failAt, modelFails);
  for (const std::string& line : expected) {
    if (!readSourceLine(reader)) fuzz_support::fail("fewer lines than the model");
    if (reader.lineLength != line.size() || std::memcmp(reader.line, line.data(), line.size()) != 0) {
      fuzz_support::fail("line differs from the model");
    }
    if (!reader.lineMayHoldNul && std::memchr(reader.line, '\0', reader.lineLength) != nullptr) {
      fuzz_support::fail("a NUL in a line that surely holds none");
    }
  }
  // The end, then the end again for a call after it.
  for (int ended = 0; ended < 2; ++ended) {
    if (readSourceLine(reader)) fuzz_support::fail("more lines than the model");
    if (reader.lineLength != 0) fuzz_support::fail("a line at the end");
    if (reader.readFailed != modelFails) fuzz_support::fail("failed read not told from the end");
  }
  std::fclose(file);
  return 0;
}
