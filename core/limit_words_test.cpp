/*
 * Pins the exact wording of the messages for a line too long, too many lines and a text too long,
 * both returned as strings and appended to one.
 */
#include "core/limit_words.h"

#include <gtest/gtest.h>

namespace {

TEST(LimitWords, TellEachLimitWithItsNumbers) {
  EXPECT_EQ(lineTooLongWords(12, 2, 33, 30, 30), "line 2 of text 0012 has 33 characters, at most 30");
  EXPECT_EQ(lineTooLongWords(12, 1, 230, 200, 250),
            "line 1 of text 0012 has 230 characters, at most 200 (its header allows 250, more than a source line "
            "holds)");
  EXPECT_EQ(tooManyLinesWords(12, 5, 4, FinalLineFeed::present),
            "text 0012 has 5 lines, at most 4 (its final line feed begins a line)");
  EXPECT_EQ(tooManyLinesWords(12, 20000001, 4, FinalLineFeed::absent), "text 0012 has 20000001 lines, at most 4");
  EXPECT_EQ(textTooLongWords(12, 95, 84), "text 0012 has 95 characters with its line feeds, at most 84");
  // The sign takes one of the number's four places, and a count of 1 gives the singular "line".
  EXPECT_EQ(tooManyLinesWords(-7, 1, 0, FinalLineFeed::absent), "text -007 has 1 line, at most 0");
}

TEST(LimitWords, AppendKeepsWhatStandsBefore) {
  std::string out = "GAME.TXT:3:41: error: ";
  appendLineTooLongWords(out, 1999, 3, 41, 40, 40);
  // The lowest 64-bit value is written as a subtraction because its digits alone overflow long
  // long.
  appendTextTooLongWords(out, 0, -9223372036854775807LL - 1, 7);
  EXPECT_EQ(out,
            "GAME.TXT:3:41: error: line 3 of text 1999 has 41 characters, at most 40"
            "text 0000 has -9223372036854775808 characters with its line feeds, at most 7");
}

}  // namespace
