#include "core/line_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/test_support.h"

namespace {

using test_support::ScratchFolder;

// The lines a source yields, read by readSourceLine.
std::vector<std::string> readAll(const std::string& bytes) {
  ScratchFolder folder;
  folder.write("SOURCE.TXT", bytes);
  std::FILE* file = openFileForReading(folder.file("SOURCE.TXT").c_str());
  EXPECT_NE(file, nullptr);
  static SourceReader reader;
  openSourceReader(reader, file);
  std::vector<std::string> result;
  while (readSourceLine(reader)) {
    result.emplace_back(reader.line, reader.lineLength);
  }
  EXPECT_EQ(reader.lineLength, 0u);
  EXPECT_FALSE(reader.readFailed);
  // The end is reported again, with nothing left.
  EXPECT_FALSE(readSourceLine(reader));
  EXPECT_EQ(reader.lineLength, 0u);
  std::fclose(file);
  return result;
}

// A line as the reader hands it out: longer than kKeptLineLength, its first
// kKeptLineLength bytes and what stands for the rest: a NUL, or the rest's
// last bytes before its trailing blanks.
std::string condensed(const std::string& line) {
  if (line.size() <= kKeptLineLength) return line;
  std::string rest = line.substr(kKeptLineLength);
  std::string result = line.substr(0, kKeptLineLength);
  if (rest.find('\0') != std::string::npos) return result + '\0';
  std::size_t last = rest.find_last_not_of(' ');
  if (last == std::string::npos) return result;
  std::size_t tail = last + 1 < kCondensedTailLength ? last + 1 : kCondensedTailLength;
  return result + rest.substr(last + 1 - tail, tail);
}

// The reader's contract over the whole source at once.
std::vector<std::string> readAllAtOnce(std::string bytes) {
  if (!bytes.empty() && bytes.back() == kEndOfFileMark) bytes.pop_back();
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  std::vector<std::string> result;
  std::size_t start = 0;
  for (std::size_t lineFeed; (lineFeed = bytes.find('\n', start)) != std::string::npos; start = lineFeed + 1) {
    std::string line = bytes.substr(start, lineFeed - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    result.push_back(condensed(line));
  }
  if (start < bytes.size()) result.push_back(condensed(bytes.substr(start)));
  return result;
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

// Test names show the case by its name only.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }


class LineReaderCases : public testing::TestWithParam<LineCase> {};

TEST_P(LineReaderCases, YieldsTheLines) {
  EXPECT_EQ(readAll(GetParam().bytes), GetParam().lines);
}

const std::string k200(200, 'x');
const std::string kKept(kKeptLineLength, 'k');
// A line 194 bytes longer than the reader keeps.
const std::string kLong =
    std::string(kKeptLineLength - 56, 'a') + "B" + std::string(200, 'c') + "D" + std::string(48, 'e');

INSTANTIATE_TEST_SUITE_P(
    Edges, LineReaderCases,
    testing::Values(LineCase{"EmptyFile", "", {}},
                    LineCase{"LastLineWithoutLineFeedIsALine", "ab\ncd", {"ab", "cd"}},
                    LineCase{"CrLfDropsTheCr", "abc\r\n", {"abc"}},
                    LineCase{"OnlyOneCrIsDropped", "abc\r\r\n", {"abc\r"}},
                    LineCase{"ACrWithoutLineFeedAtTheEndStays", "abc\r", {"abc\r"}},
                    LineCase{"LoneLineFeed", "abc\n\n", {"abc", ""}},
                    LineCase{"InnerCrStays", "a\rb\n", {"a\rb"}},
                    LineCase{"TwoHundredCharacters", k200 + "\n", {k200}},
                    LineCase{"TwoHundredCharactersThenCrLfAreOneLine", k200 + "\r\nz\n", {k200, "z"}},
                    LineCase{"TwoHundredCharactersWithoutLineFeed", "ok\n" + k200, {"ok", k200}},
                    LineCase{"TheLongestLineHandedOutAsItStands", kKept + "\r\n", {kKept}},
                    LineCase{"ALongLineIsOneLineCondensed", kLong + "\nnext\n",
                             {std::string(kKeptLineLength - 56, 'a') + "B" + std::string(55, 'c') + "eeeee", "next"}},
                    LineCase{"ALongLineEndsInItsLastBytesBeforeItsBlanks",
                             "ab" + std::string(70000, ' ') + "[End]   \r\n",
                             {"ab" + std::string(kKeptLineLength - 2, ' ') + "[End]"}},
                    LineCase{"ALongLineWithAShortRestEndsInAllOfIt", kKept + "d]  \n", {kKept + "d]"}},
                    LineCase{"OnlyBlanksAfterTheKeptBytes", "ab" + std::string(kKeptLineLength + 744, ' ') + "\n",
                             {"ab" + std::string(kKeptLineLength - 2, ' ')}},
                    LineCase{"ANulAfterTheKeptBytesStandsForTheRest",
                             kKept + std::string("x\0y  ", 5) + "\n", {kKept + '\0'}},
                    LineCase{"TheEndOfFileMarkAfterTheLastLineFeedIsDropped", "ok\n\x1a", {"ok"}},
                    LineCase{"TheEndOfFileMarkAfterTheLastLineIsDropped", "ok\x1a", {"ok"}},
                    LineCase{"OnlyOneEndOfFileMarkIsDropped", "ok\x1a\x1a", {"ok\x1a"}},
                    LineCase{"AnEndOfFileMarkInsideALineStays", "o\x1ak\x1a\n", {"o\x1ak\x1a"}},
                    LineCase{"AByteOrderMarkAtTheStartIsSkipped", "\xEF\xBB\xBF[0001]\n", {"[0001]"}},
                    LineCase{"AByteOrderMarkAloneIsNoLine", "\xEF\xBB\xBF", {}},
                    LineCase{"AByteOrderMarkLaterStays", "a\n\xEF\xBB\xBF\n", {"a", "\xEF\xBB\xBF"}},
                    LineCase{"PartOfAByteOrderMarkStays", "\xEF\xBB", {"\xEF\xBB"}},
                    LineCase{"NulByteIsStoredAndCounted", std::string("a\0b\n", 4), {std::string("a\0b", 3)}}),
    [](const testing::TestParamInfo<LineCase>& param) { return std::string(param.param.name); });

TEST(LineReader, ReadsLikeTheWholeSourceAtOnceAcrossBlockEnds) {
  // Random sources of several blocks, rich in line ends, CRs, blanks, 0x1A, NUL bytes
  // and lines near and far beyond the kept length, so that every way a line
  // can meet the end of a block occurs.
  std::mt19937 random(20261224);
  const std::string kinds("ab \r\x1a\0", 6);
  for (int round = 0; round < 12; ++round) {
    std::string bytes = round % 2 == 0 ? "\xEF\xBB\xBF" : "";
    std::size_t size = kReadBlockSize * 2 + random() % kReadBlockSize;
    while (bytes.size() < size) {
      std::size_t length = 0;
      switch (random() % 8) {
        case 0: length = 250 + random() % 12; break;
        case 1: length = random() % (kReadBlockSize + 300); break;
        default: length = random() % 40; break;
      }
      // Runs of one kind of byte, so that long lines end in blanks too.
      while (length > 0) {
        std::size_t run = 1 + random() % (random() % 4 == 0 ? 2000 : 8);
        if (run > length) run = length;
        bytes.append(run, kinds[random() % kinds.size()]);
        length -= run;
      }
      switch (random() % 5) {
        case 0: bytes += "\r\n"; break;
        case 1: bytes += "\r"; break;
        default: bytes += "\n"; break;
      }
    }
    if (round % 3 == 0) bytes.pop_back();  // a last line without its LF
    if (round % 4 == 1) bytes += kEndOfFileMark;
    EXPECT_EQ(readAll(bytes), readAllAtOnce(bytes)) << "round " << round;
  }
}

TEST(LineReader, ALineLongerThanABlockIsCondensedAcrossBlocks) {
  // Three blocks of one line whose last byte that is no blank stands in the
  // second block, a CR at the end of the first, and the LF as the first byte
  // of the third.
  std::string line(2 * kReadBlockSize - 1, ' ');
  line[0] = '<';
  line[kReadBlockSize - 1] = '\r';
  line[kReadBlockSize + 10] = 'z';
  std::string bytes = line + "\r\nafter\n";
  ASSERT_EQ(bytes[2 * kReadBlockSize], '\n');
  std::vector<std::string> expected = {"<" + std::string(kKeptLineLength - 1, ' ') + "    z", "after"};
  EXPECT_EQ(readAll(bytes), expected);
}

TEST(LineReader, ACrOr0x1AThatEndsABlockIsTakenByWhatFollows) {
  // A CR that ends the first block before the LF that begins the second, and
  // a 0x1A that ends the second before a LF, then a 0x1A that ends the file.
  std::string bytes = std::string(kReadBlockSize - 2, 'f') + "\n\r" + "\n" + std::string(kReadBlockSize - 2, 'g') +
                      "\x1a" + "\n" + "\x1a";
  ASSERT_EQ(bytes[kReadBlockSize - 1], '\r');
  ASSERT_EQ(bytes[2 * kReadBlockSize - 1], '\x1a');
  std::vector<std::string> expected = {std::string(kKeptLineLength, 'f') + "fffff", "",
                                       std::string(kKeptLineLength, 'g') + "gggg\x1a"};
  EXPECT_EQ(readAll(bytes), expected);
}

TEST(LineReader, ALongLineEndsAsItStandsAcrossABlockEnd) {
  // The last bytes of a long line split by the end of a block, once in the
  // middle of its [End] and once at a CR held back there.
  const std::string split = std::string(kReadBlockSize - 3, 'x') + "[End]  \n";
  ASSERT_EQ(split.substr(kReadBlockSize - 3, 3), "[En");
  const std::string held = std::string(kReadBlockSize - 1, 'x') + "\rab\n";
  EXPECT_EQ(readAll(split), std::vector<std::string>{std::string(kKeptLineLength, 'x') + "[End]"});
  EXPECT_EQ(readAll(held), std::vector<std::string>{std::string(kKeptLineLength, 'x') + "xx\rab"});
}

}  // namespace
