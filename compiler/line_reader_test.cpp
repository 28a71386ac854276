#include "compiler/line_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/test_support.h"

namespace {

using test_support::ScratchFolder;

// The lines a source yields, read by readSourceLine with `limit`; the
// unfinished rest at the end is the last element, marked by a leading '#'.
std::vector<std::string> readAll(const std::string& bytes, std::int16_t limit = kMaxSourceLine) {
  ScratchFolder folder;
  folder.write("SOURCE.TXT", bytes);
  std::FILE* file = openFileForReading(folder.file("SOURCE.TXT").c_str());
  EXPECT_NE(file, nullptr);
  static SourceReader reader;
  openSourceReader(reader, file);
  std::vector<std::string> result;
  while (readSourceLine(reader, limit) == 1) {
    result.emplace_back(reader.line, reader.lineLength);
  }
  result.push_back("#" + std::string(reader.line, reader.lineLength));
  EXPECT_FALSE(reader.readFailed);
  // The end is reported again, with nothing left.
  EXPECT_EQ(readSourceLine(reader, limit), 0);
  EXPECT_EQ(reader.lineLength, 0u);
  std::fclose(file);
  return result;
}

// The reader's contract, one byte per read, as the lines were first cut.
std::vector<std::string> readAllByteByByte(const std::string& bytes, std::size_t limit) {
  std::vector<std::string> result;
  std::string line;
  std::size_t position = 0;
  for (;;) {
    if (position == bytes.size()) {
      result.push_back("#" + line);
      return result;
    }
    char byte = bytes[position++];
    if (byte == '\n' || line.size() >= limit) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      result.push_back(line);
      line.clear();
    } else {
      line.push_back(byte);
    }
  }
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;  // the last one is the unfinished rest
};

// Test names show the case by its name only.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }


class LineReaderCases : public testing::TestWithParam<LineCase> {};

TEST_P(LineReaderCases, YieldsTheLines) {
  EXPECT_EQ(readAll(GetParam().bytes), GetParam().lines);
}

const std::string k200(200, 'x');
const std::string k450 = std::string(200, 'a') + "B" + std::string(200, 'c') + "D" + std::string(48, 'e');

INSTANTIATE_TEST_SUITE_P(
    Edges, LineReaderCases,
    testing::Values(LineCase{"EmptyFile", "", {"#"}},
                    LineCase{"LineWithoutLineFeedIsNoLine", "abc", {"#abc"}},
                    LineCase{"CrLfDropsTheCr", "abc\r\n", {"abc", "#"}},
                    LineCase{"OnlyOneCrIsDropped", "abc\r\r\n", {"abc\r", "#"}},
                    LineCase{"LoneLineFeed", "abc\n\n", {"abc", "", "#"}},
                    LineCase{"InnerCrStays", "a\rb\n", {"a\rb", "#"}},
                    LineCase{"ExactlyTheLimit", k200 + "\n", {k200, "#"}},
                    LineCase{"LimitThenCrLfGivesAnEmptyLine", k200 + "\r\n", {k200, "", "#"}},
                    LineCase{"LongLineIsCutAndLosesABytePerCut", k450 + "\n",
                             {std::string(200, 'a'), std::string(200, 'c'), std::string(48, 'e'), "#"}},
                    LineCase{"LimitAtEndOfFileIsDropped", "ok\n" + k200, {"ok", "#" + k200}},
                    LineCase{"SubstituteByteAfterLastLineIsDropped", "ok\n\x1a", {"ok", "#\x1a"}},
                    LineCase{"SubstituteByteInsideALineStays", "o\x1ak\n", {"o\x1ak", "#"}},
                    LineCase{"NulByteIsStoredAndCounted", std::string("a\0b\n", 4), {std::string("a\0b", 3), "#"}}),
    [](const testing::TestParamInfo<LineCase>& param) { return std::string(param.param.name); });

TEST(LineReader, CutsLikeTheByteByByteReaderAcrossBlockEnds) {
  // Random sources of several blocks, rich in line ends, CRs and lines near
  // the limit, so that every way a line can meet the end of a block occurs.
  std::mt19937 random(20261223);
  for (int round = 0; round < 12; ++round) {
    std::string bytes;
    std::size_t size = kReadBlockSize * 2 + random() % kReadBlockSize;
    while (bytes.size() < size) {
      std::size_t length = random() % 4 == 0 ? 195 + random() % 12 : random() % 40;
      for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<char>('a' + random() % 26));
      switch (random() % 5) {
        case 0: bytes += "\r\n"; break;
        case 1: bytes += "\r"; break;
        default: bytes += "\n"; break;
      }
    }
    std::int16_t limit = round % 3 == 0 ? 7 : kMaxSourceLine;
    EXPECT_EQ(readAll(bytes, limit), readAllByteByByte(bytes, static_cast<std::size_t>(limit))) << "round " << round;
  }
}

}  // namespace
