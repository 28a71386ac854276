// Micro-benchmarks of the compiler's hot path: the line reader and the whole
// pass over a source that stays in the page cache, beside a plain memchr scan
// of the same bytes in memory, the floor for finding line ends.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/compilation_pass.h"
#include "core/line_reader.h"
#include "core/reference_table.h"
#include "kvat/kvat_compile.h"

namespace {

constexpr int kTextCount = 2000;

// A source of kTextCount texts of two lines each (about 31 bytes of image
// per text) with `commentsPerText` comment lines of 70 bytes before each,
// CR LF line ends; `reference` receives the matching reference file.
std::string makeSource(int commentsPerText, std::string& reference) {
  std::string source;
  reference.assign(2 + 8 * kTextCount, '\0');
  reference[0] = static_cast<char>(kTextCount & 0xFF);
  reference[1] = static_cast<char>(kTextCount >> 8);
  const std::string comment = "; " + std::string(66, 'c') + "\r\n";
  char header[32];
  for (int number = 0; number < kTextCount; ++number) {
    for (int k = 0; k < commentsPerText; ++k) source += comment;
    const std::int16_t record[4] = {static_cast<std::int16_t>(number), 40, 20, 3};
    std::snprintf(header, sizeof header, "[%04d:%03d:%03d:%03d]\r\n", record[0], record[1], record[2], record[3]);
    source += header;
    source += "first line of text\r\nsecond line[End]\r\n\r\n";
    for (int field = 0; field < 4; ++field) {
      auto value = static_cast<std::uint16_t>(record[field]);
      reference[static_cast<std::size_t>(2 + 8 * number + 2 * field)] = static_cast<char>(value & 0xFF);
      reference[static_cast<std::size_t>(3 + 8 * number + 2 * field)] = static_cast<char>(value >> 8);
    }
  }
  return source;
}

struct Workload {
  std::string source;
  std::string reference;
};

Workload makeWorkload(int commentsPerText) {
  Workload made;
  made.source = makeSource(commentsPerText, made.reference);
  return made;
}

const Workload& workload(int commentsPerText) {
  static const Workload full = makeWorkload(0);
  static const Workload huge = makeWorkload(50);
  return commentsPerText == 0 ? full : huge;
}

// Reports `size` bytes done in each iteration, for the throughput column.
void countBytes(benchmark::State& state, std::size_t size) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

// The floor: every line end found with memchr, nothing copied.
void memchrScan(benchmark::State& state) {
  const std::string& source = workload(static_cast<int>(state.range(0))).source;
  for (auto _ : state) {
    std::size_t lines = 0;
    const char* p = source.data();
    const char* end = p + source.size();
    while (const void* lineFeed = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
      p = static_cast<const char*>(lineFeed) + 1;
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
  }
  countBytes(state, source.size());
}

// A folder of its own under the temporary folder, removed at the end.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvat_bench_XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

bool writeFile(const std::filesystem::path& name, const std::string& bytes) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

// The reader over the source in memory: what it adds to the scan above,
// with the copy of each block from the stream.
void readSourceLines(benchmark::State& state) {
  std::string source = workload(static_cast<int>(state.range(0))).source;
  static SourceReader reader;
  static char streamBuffer[kReadBlockSize];
  for (auto _ : state) {
    std::FILE* file = ::fmemopen(source.data(), source.size(), "rb");
    if (file == nullptr) {
      state.SkipWithError("cannot open the workload in memory");
      break;
    }
    openSourceReader(reader, file);
    // Unbuffered, a memory stream hands out one byte per call; with a
    // buffer of the block's size it hands out a block at a time.
    std::setvbuf(file, streamBuffer, _IOFBF, sizeof streamBuffer);
    std::size_t lines = 0;
    while (readSourceLine(reader)) ++lines;
    benchmark::DoNotOptimize(lines);
    std::fclose(file);
  }
  countBytes(state, source.size());
}

void compileWholeSource(benchmark::State& state) {
  const Workload& source = workload(static_cast<int>(state.range(0)));
  BenchFolder folder;
  std::string sourceName = (folder.path() / "BENCH.TXT").string();
  if (folder.path().empty() || !writeFile(sourceName, source.source) ||
      !writeFile(folder.path() / "BENCH.REF", source.reference)) {
    state.SkipWithError("cannot write the workload");
    return;
  }
  static ReferenceTable table;
  static std::uint8_t image[kTextImageSize];
  FileIdentity identity;
  for (auto _ : state) {
    // Each run finds the texts anew, as each run of kvat does.
    table.forgetFound();
    std::optional<std::uint16_t> laid = compileWithErrorLog(sourceName.c_str(), image, table, identity);
    if (!laid) {
      state.SkipWithError("the pass failed");
      break;
    }
    benchmark::DoNotOptimize(laid);
  }
  countBytes(state, source.source.size());
}

// Argument: comment lines before each text (0: a full image and little else).
BENCHMARK(memchrScan)->Arg(0)->Arg(50);
BENCHMARK(readSourceLines)->Arg(0)->Arg(50);
BENCHMARK(compileWholeSource)->Arg(0)->Arg(50);

}  // namespace

BENCHMARK_MAIN();
