/*
 * Feeds small sources held in string literals to readPreviewBytes and checks the model it fills:
 * at which text a finding lands, which lines count as checked, and when the whole is clean. Each
 * test reads one source into an empty Preview, so the indexes used are positions in that source.
 */
#include "preview_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Preview, KeepsEachFindingAtItsTextAndTheRestElsewhere) {
  Preview preview;
  readPreviewBytes("S.TXT",
                   "[0002:010:005:001]\nabcdefg[End]\n"
                   "[oops]\n"
                   "[0001:010:005:001]\nx[End]\n"
                   "[0003:002:005:001]\nabcd[End]\n",
                   preview);
  ASSERT_EQ(preview.texts.size(), 2u);
  EXPECT_FALSE(preview.clean());
  ASSERT_EQ(preview.texts[0].original.findings.size(), 1u);
  EXPECT_EQ(preview.texts[0].original.findings[0].code, DiagnosticCode::lineTooLong);
  EXPECT_EQ(preview.texts[0].original.findings[0].textLine, 1);
  ASSERT_EQ(preview.texts[1].original.findings.size(), 1u);
  EXPECT_EQ(preview.texts[1].original.findings[0].code, DiagnosticCode::textTooLong);
  // The limit of 2 characters and the 1 line together allow 3, so the d of abcd is the first one
  // past them, although the line fits its 5 columns.
  EXPECT_EQ(preview.texts[1].original.findings[0].column, 4);
  ASSERT_EQ(preview.elsewhere.size(), 2u);
  EXPECT_EQ(preview.elsewhere[0].code, DiagnosticCode::syntaxError);
  EXPECT_EQ(preview.elsewhere[1].code, DiagnosticCode::illegalTextNumber);
  EXPECT_EQ(preview.elsewhere[1].line, 4);
}

TEST(Preview, TakesTheLinesAfterAnErrorUpToTheEndOfTheTextAsUnchecked) {
  Preview preview;
  readPreviewBytes("S.TXT",
                   "[0001:010:003:003]\nabcdef\nmore\nlast[End]\nA comment.\n"
                   "[0002:010:003:002]\nabcdef\n[End]\nAnother comment.\n",
                   preview);
  ASSERT_EQ(preview.texts.size(), 2u);
  const std::vector<PreviewLine>& first = preview.texts[0].original.lines;
  ASSERT_EQ(first.size(), 3u);
  EXPECT_TRUE(first[0].checked);
  EXPECT_EQ(first[1].content, "more");
  EXPECT_FALSE(first[1].checked);
  EXPECT_EQ(first[2].content, "last");
  EXPECT_FALSE(first[2].checked);
  // A comment belongs to the text whose header follows it, so the one after last[End] is kept with
  // text 0002, not with the broken text before it.
  EXPECT_EQ(preview.texts[1].comments, std::vector<std::string>{"A comment."});
  // An "[End]" of its own after the error closes the abandoned text, as a
  // line of it that holds nothing: the comment after it is no line of it.
  const std::vector<PreviewLine>& second = preview.texts[1].original.lines;
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[1].content, "");
  EXPECT_FALSE(second[1].checked);
}

TEST(Preview, IsCleanWhenEveryTextFits) {
  Preview preview;
  readPreviewBytes("S.TXT", "[0001:010:005:001]\nabc[End]\n", preview);
  EXPECT_TRUE(preview.clean());
}

}  // namespace
