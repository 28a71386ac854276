#include "decompiler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::kExampleCompiled;
using test_support::lines;
using test_support::Record;

// A compiled file of `image`.
std::string compiled(const std::string& image) {
  std::string file;
  file.push_back(static_cast<char>(image.size() & 0xFF));
  file.push_back(static_cast<char>(image.size() >> 8));
  return file + image;
}

// Records that require exactly the given texts.
struct Table {
  // Each record goes to the position of its own text number, so this constructor cannot build a
  // table whose positions and numbers disagree.
  explicit Table(const std::vector<Record>& required) {
    for (const Record& r : required) {
      records.setRecord(r.textNumber, {r.textNumber, r.maxChars, r.maxLineLength, r.maxLines});
    }
  }
  ReferenceTable records;
};

bool decompile(const std::string& file, const Numbering& numbering, std::string& source) {
  // Several hundred kilobytes, so it lives on the heap, and one space serves successive calls: a
  // case starts with whatever the last one left in it.
  static auto* space = new DecompilerSpace;
  source.clear();
  StringSink sink(source);
  // Without findings or a charset, refusals are told in the console form and the texts' bytes are
  // printed as they stand.
  return decompileFile("X.CXT", {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()}, numbering, *space,
                       sink);
}

Numbering from(int first) {
  Numbering numbering;
  numbering.first = first;
  return numbering;
}

Numbering against(const Table& table) {
  Numbering numbering;
  numbering.table = &table.records;
  numbering.referenceName = "X.REF";
  return numbering;
}

// The limits are characters, longest line and lines: "Hello" and "World" give 010:005:002. A line
// feed before the final NUL puts [End] on a line of its own, which counts, so "Bye" gets 002.
// Images with inner NULs are built with an explicit length, since a plain literal would stop at
// the first one.
TEST(Decompiler, WithoutReferenceEachHeaderDeclaresTheTightestLimits) {
  struct Case {
    const char* what;
    std::string image;
    int first;
    std::string source;
  };
  // Eight such lines hold 1200 characters, more than the three digits of a header can say. With
  // their 7 line feeds they come to 1207, which the expected header covers as 999 plus 208 lines.
  const std::string line150(150, 'b');
  const Case cases[] = {
      {"no texts", "", 0, lines({"Source of X.CXT, 0 texts from number 0"}, "\r\n")},
      {"the example: a skipped empty text, [End] on its own line", kExampleCompiled.substr(2), 1,
       lines({"Source of X.CXT, 3 texts from number 1", "", "[0001:010:005:002]", "Hello", "World[End]", "",
              "[0003:003:003:002]", "Bye", "[End]"},
             "\r\n")},
      {"empty texts first and last keep their headers", std::string("\0a\0\0\0", 5), 7,
       lines({"Source of X.CXT, 4 texts from number 7", "", "[0007:000:000:001]", "[End]", "", "[0008:001:001:001]",
              "a[End]", "", "[0010:000:000:001]", "[End]"},
             "\r\n")},
      {"a text that begins with the bytes of a byte-order mark", std::string("\xEF\xBB\xBFle\0", 6), 40,
       lines({"Source of X.CXT, 1 text from number 40", "", "[0040:005:005:001]", "\xEF\xBB\xBFle[End]"}, "\r\n")},
      {"a line ending in CR, a last line ending in blanks", std::string("x\r\ny  \0", 7), 3,
       lines({"Source of X.CXT, 1 text from number 3", "", "[0003:005:003:002]", "x\r", "y  [End]"}, "\r\n")},
      {"lines of 200 characters, one ending in CR, and a last one of 200 before its [End]",
       std::string(199, 'a') + "\r\n" + std::string(200, 'c') + '\0', 0,
       lines({"Source of X.CXT, 1 text from number 0", "", "[0000:400:200:002]", std::string(199, 'a') + "\r",
              std::string(200, 'c') + "[End]"},
             "\r\n")},
      {"more than 999 characters: the lines give the rest of the budget",
       line150 + "\n" + line150 + "\n" + line150 + "\n" + line150 + "\n" + line150 + "\n" + line150 + "\n" + line150 +
           "\n" + line150 + '\0',
       0,
       lines({"Source of X.CXT, 1 text from number 0", "", "[0000:999:150:208]", line150, line150, line150, line150,
              line150, line150, line150, line150 + "[End]"},
             "\r\n")},
  };
  for (const Case& c : cases) {
    std::string source;
    // A refusal ends the whole test here, so later cases do not run; a mere difference in the
    // source lets them go on.
    ASSERT_TRUE(decompile(compiled(c.image), from(c.first), source)) << c.what;
    EXPECT_EQ(source, c.source) << c.what;
  }
}

// The last text takes the highest required number and the others count back from it: three texts
// against records 1 and 3 start at 3 - 2 = 1. An empty text that nothing requires is skipped, as
// number 2 is there, while an empty required one, such as 5, still gets its header.
TEST(Decompiler, WithReferenceTheTextsTakeTheRequiredNumbersAndLimits) {
  struct Case {
    const char* what;
    std::string image;
    std::vector<Record> required;
    std::string source;
  };
  const Case cases[] = {
      {"the example", kExampleCompiled.substr(2), {{1, 10, 5, 2}, {3, 3, 3, 2}},
       lines({"Source of X.CXT, 3 texts from number 1, against X.REF", "", "[0001:010:005:002]", "Hello", "World[End]",
              "", "[0003:003:003:002]", "Bye", "[End]"},
             "\r\n")},
      {"an empty required text between two others", std::string("a\0\0b\0", 5), {{4, 9, 9, 9}, {5, 0, 0, 1}, {6, 9, 9, 9}},
       lines({"Source of X.CXT, 3 texts from number 4, against X.REF", "", "[0004:009:009:009]", "a[End]", "",
              "[0005:000:000:001]", "[End]", "", "[0006:009:009:009]", "b[End]"},
             "\r\n")},
      {"text 0 first, under the limits of record 0", std::string("z\0\0y\0", 5), {{0, 5, 5, 1}, {2, 5, 5, 1}},
       lines({"Source of X.CXT, 3 texts from number 0, against X.REF", "", "[0000:005:005:001]", "z[End]", "",
              "[0002:005:005:001]", "y[End]"},
             "\r\n")},
      {"an empty text meets no budget, not even one below 0", std::string("\0", 1), {{1, -40, 0, 2}},
       lines({"Source of X.CXT, 1 text from number 1, against X.REF", "", "[0001:-40:000:002]", "[End]"}, "\r\n")},
  };
  for (const Case& c : cases) {
    Table table(c.required);
    std::string source;
    ASSERT_TRUE(decompile(compiled(c.image), against(table), source)) << c.what;
    EXPECT_EQ(source, c.source) << c.what;
  }
}

// The cases about the length word spell out the whole file, because `compiled` would give them a
// correct one. The bytes E9 FD say 65001, and just as many follow, so only the upper bound can
// refuse that file.
TEST(Decompiler, WhatNoSourceCanGiveIsRefusedAndNothingIsWritten) {
  struct Case {
    const char* what;
    std::string file;
  };
  const std::string line(150, 'x');
  std::string tooLong;
  // Eleven lines of 190 make 2090 characters. No line is over 200, so it is the total that fails:
  // even 999 characters and 999 lines add up to only 1998.
  for (int i = 0; i < 11; ++i) tooLong += std::string(190, 'y') + "\n";
  const Case cases[] = {
      {"no length word", std::string("\0", 1)},
      {"a length word above 65000", std::string("\xe9\xfd", 2) + std::string(65001, '\0')},
      {"a length word that disagrees with the size", std::string("\x05\0ab\0", 5)},
      {"no final NUL", compiled("ab")},
      {"no final NUL after a last line", compiled("ab\ncd\n")},
      {"more than 2000 texts", compiled(std::string(2001, '\0'))},
      {"a line of 201 characters", compiled(std::string(201, 'a') + "\n\0")},
      {"a line that ends in a blank", compiled(std::string("a \nb\0", 5))},
      {"a line that ends in [End]", compiled(std::string("a[End]\nb\0", 9))},
      {"a last line of 201 characters", compiled(std::string(201, 'a') + '\0')},
      {"a text no header can hold", compiled(tooLong + '\0')},
  };
  for (const Case& c : cases) {
    std::string source;
    EXPECT_FALSE(decompile(c.file, from(0), source)) << c.what;
    EXPECT_EQ(source, "") << c.what;
  }
  std::string source;
  // Two texts from 1999 would need number 2000, one past the last. The same file would fit from
  // 1998.
  EXPECT_FALSE(decompile(compiled(std::string("a\0b\0", 4)), from(1999), source));
  EXPECT_EQ(source, "");
}

// Some cases fail on the records alone, others once the texts are numbered. "Hi" against records 1
// and 2 becomes text 2, which leaves required text 1 without a place; three texts against record 1
// alone would start at 1 - 2 = -1.
TEST(Decompiler, TextsThatNoSourceCompilesAgainstTheReferenceAreRefused) {
  struct Case {
    const char* what;
    std::string image;
    std::vector<Record> records;  // by position
  };
  const Case cases[] = {
      {"a record under another number", std::string("a\0", 2), {{0, 0, 0, 0}, {1, 5, 5, 1}, {9, 5, 5, 1}}},
      {"a required record with limits no header declares", std::string("a\0", 2), {{0, 0, 0, 0}, {1, 1000, 5, 1}}},
      {"a text that breaks its limits", std::string("abc\0", 4), {{0, 0, 0, 0}, {1, 5, 2, 1}}},
      {"a text with something at a number nothing requires", std::string("a\0b\0c\0", 6),
       {{0, 0, 0, 0}, {1, 5, 5, 1}, {0, 0, 0, 0}, {3, 5, 5, 1}}},
      {"a required text below the first", std::string("a\0", 2), {{0, 0, 0, 0}, {1, 5, 5, 1}, {0, 0, 0, 0}, {3, 5, 5, 1}}},
      {"more texts than numbers", std::string("a\0b\0c\0", 6), {{0, 0, 0, 0}, {1, 5, 5, 1}}},
      {"the highest required text after the texts", std::string("Hi\0", 3), {{0, 0, 0, 0}, {1, 5, 5, 1}, {2, 5, 5, 1}}},
      {"no texts but a required one", "", {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {3, 1, 1, 1}}},
      {"texts but nothing required", std::string("a\0b\0", 4), {}},
  };
  for (const Case& c : cases) {
    Table table({});
    // Records are set by position, not by their own number, which lets a case put number 9 at
    // position 2.
    for (std::size_t i = 0; i < c.records.size(); ++i) {
      const Record& r = c.records[i];
      table.records.setRecord(static_cast<int>(i), {r.textNumber, r.maxChars, r.maxLineLength, r.maxLines});
    }
    std::string source;
    EXPECT_FALSE(decompile(compiled(c.image), against(table), source)) << c.what;
    EXPECT_EQ(source, "") << c.what;
  }
}

}  // namespace
