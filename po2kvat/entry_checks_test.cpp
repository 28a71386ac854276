/*
 * Runs checkLimits and sameLineFeedsAtTheEnds on short strings and checks the answer together with
 * the finding told. The cases of a table share the fixture's work_ and findings_, so each case
 * starts by clearing what the one before it left.
 */
#include "entry_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "translation_work_fixture.h"

namespace {

class Checking : public TranslationWorkFixture {
 protected:
  // Sets the two strings that sameLineFeedsAtTheEnds reads; the other fields keep their defaults.
  static PoEntry entry(const char* msgid, const char* msgstr) {
    PoEntry made;
    made.original = msgid;
    made.translation = msgstr;
    return made;
  }
};

TEST_F(Checking, EveryBrokenLimitIsKeptWithItsNumbers) {
  struct Case {
    const char* bytes;
    DiagnosticCode code;
    int textLine;
    int column;
    long found;
    long allowed;
  };
  // Text 0012: lines of at most 5 characters, at most 2 lines, 8 characters:
  // a budget of 10 with its line feeds.
  const TextHeader header{12, 8, 5, 2};
  // Each text breaks one limit and keeps the other two, so a single finding is expected.
  // "ab\ncd\nef" has 8 bytes of the 10 allowed, and both lines of "abcde\nabcde" have just 5.
  const Case cases[] = {
      {"abcdefg\nx", DiagnosticCode::lineTooLong, 1, 0, 7, 5},
      {"ab\ncd\nef", DiagnosticCode::tooManyLines, 3, 0, 3, 2},
      {"abcde\nabcde", DiagnosticCode::textTooLong, 2, 5, 11, 10},
  };
  for (const Case& c : cases) {
    findings_.clear();
    // checkLimits sets this flag but never clears it; left true, it would let the next case pass
    // without having failed.
    work_.failed = false;
    EXPECT_FALSE(checkLimits(work_, header, c.bytes)) << c.bytes;
    EXPECT_TRUE(work_.failed);
    // An ASSERT, because findings_[0] is read next and must exist.
    ASSERT_EQ(findings_.size(), 1u) << c.bytes;
    const TranslationFinding& finding = findings_[0];
    EXPECT_EQ(finding.number, 12);
    EXPECT_EQ(finding.severity, Severity::error);
    EXPECT_EQ(finding.code, c.code) << c.bytes;
    EXPECT_EQ(finding.textLine, c.textLine) << c.bytes;
    EXPECT_EQ(finding.column, c.column) << c.bytes;
    EXPECT_EQ(finding.found, c.found) << c.bytes;
    EXPECT_EQ(finding.allowed, c.allowed) << c.bytes;
    EXPECT_EQ(finding.message.rfind("de.po: ", 0), 0u) << finding.message;
  }
  findings_.clear();
  // The limits are inclusive: a line of 5 and a count of 2 lines are both exactly at their limits,
  // and 9 bytes lie within 10.
  EXPECT_TRUE(checkLimits(work_, header, "abcde\nabc"));
  EXPECT_TRUE(findings_.empty());
}

TEST_F(Checking, AFuzzyEntryNotTakenIsOnlyWarnedOf) {
  // Under onlyWarn the answer is still false, but the run as a whole must not fail.
  work_.onlyWarn = true;
  EXPECT_FALSE(checkLimits(work_, TextHeader{12, 8, 5, 2}, "abcdefg"));
  EXPECT_FALSE(work_.failed);
  ASSERT_EQ(findings_.size(), 1u);
  EXPECT_EQ(findings_[0].severity, Severity::warning);
  EXPECT_EQ(findings_[0].code, DiagnosticCode::lineTooLong);
  EXPECT_NE(findings_[0].message.find("warning: fuzzy, so not taken: "), std::string::npos) << findings_[0].message;
}

TEST_F(Checking, LineFeedsAtTheEndsAsTheMsgidHasThem) {
  struct Case {
    const char* msgid;
    const char* msgstr;
    const char* told;  // nullptr: nothing
  };
  // A faulty row differs at one end only, since a difference at both would bring two findings.
  const Case cases[] = {
      {"a\n", "b\n", nullptr},
      {"\na", "\nb", nullptr},
      {"a\n", "b", "the msgid ends in a line feed and the translation does not; add it"},
      {"a", "b\n", "the translation ends in a line feed and the msgid does not; take it out"},
      {"\na", "b", "the msgid begins with a line feed and the translation does not; add it"},
      {"a", "\nb", "the translation begins with a line feed and the msgid does not; take it out"},
  };
  for (const Case& c : cases) {
    findings_.clear();
    EXPECT_EQ(sameLineFeedsAtTheEnds(work_, 7, entry(c.msgid, c.msgstr)), c.told == nullptr) << c.msgstr;
    if (c.told == nullptr) {
      EXPECT_TRUE(findings_.empty());
    } else {
      ASSERT_EQ(findings_.size(), 1u);
      EXPECT_NE(findings_[0].message.find(c.told), std::string::npos) << findings_[0].message;
    }
  }
}

}  // namespace
