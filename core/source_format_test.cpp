/*
 * Checks the rules of the source format as tables of cases: which limits a header can declare,
 * which reference records no header can satisfy, where a header's delimiters stand, and how large
 * a text's budget is. The functions under test are plain calls without shared state, so each case
 * stands alone.
 */
#include "core/source_format.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(SourceFormat, ALimitFitsItsHeaderFieldFromMinus99To999) {
  struct Case {
    std::int16_t maxChars, maxLineLength, maxLines;
    bool fits;
  };
  // A header field is three characters wide: 999 or -99 fills it, while 1000 and -100 need a
  // fourth. Each limit crosses the range alone, so a check left out for one of them shows.
  const Case cases[] = {
      {0, 0, 0, true},         {999, 999, 999, true},  {-99, -99, -99, true}, {1000, 40, 4, false},
      {80, 1000, 4, false},    {80, 40, 1000, false},  {-100, 40, 4, false},  {80, -100, 4, false},
      {80, 40, -100, false},   {32767, 0, 0, false},   {-32768, 0, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(limitsFitHeader(c.maxChars, c.maxLineLength, c.maxLines), c.fits)
        << c.maxChars << " " << c.maxLineLength << " " << c.maxLines;
  }
}

TEST(SourceFormat, ARecordBarsEverySourceWhenNoHeaderCanMatchIt) {
  struct Case {
    ReferenceRecord record;
    int position;
    bool bars;
    bool refusesTextZero;
  };
  // A record is looked up by the header's number, so number 5 stored at position 6 can match
  // nothing.
  const Case cases[] = {
      // Required texts: under their own number and with declarable limits.
      {{5, 80, 40, 4}, 5, false, false},
      {{5, 80, 40, 4}, 6, true, false},
      {{5, 1000, 40, 4}, 5, true, false},
      {{5, 80, 40, -100}, 5, true, false},
      // Records that require nothing bar nothing; record 0 with limits no
      // header declares refuses every text 0.
      {{0, 0, 0, 0}, 0, false, false},
      {{0, 80, 40, 4}, 0, false, false},
      {{0, 80, 1000, 4}, 0, false, true},
      {{0, 80, 1000, 4}, 7, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(recordBarsEverySource(c.record, c.position), c.bars) << c.record.textNumber << " at " << c.position;
    EXPECT_EQ(recordRefusesTextZero(c.record), c.refusesTextZero) << c.record.textNumber << " at " << c.position;
  }
}

TEST(SourceFormat, AHeaderHasItsDelimitersAtTheirColumnsAndEighteenCharactersAtLeast) {
  struct Case {
    const char* line;
    bool header;
  };
  // Only the delimiters decide, so letters in place of digits pass. The line starting with 001 has
  // the full 18 characters, but its colons stand one column early.
  const Case cases[] = {
      {"[0001:080:040:004]", true},  {"[0001:080:040:004] a note", true}, {"[abcd:efg:hij:klm]", true},
      {"[0001:080:040:004", false},  {"[0001-080:040:004]", false},       {"[001:080:040:004]]", false},
      {"[End]", false},              {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(hasHeaderColumns(c.line), c.header) << c.line;
}

TEST(SourceFormat, ATextsBudgetIsItsCharactersAndItsLines) {
  EXPECT_EQ(charBudget({1, 80, 40, 4}), 84);
  EXPECT_EQ(charBudget({1, 0, 0, 0}), 0);
  // Negative limits are added as they are, -9 + 2 = -7, without being raised to zero.
  EXPECT_EQ(charBudget({1, -9, 5, 2}), -7);
}

}  // namespace
