/*
 * Checks how a reference file is loaded and how text headers are matched against its records. The
 * calls under test share the global referenceTable, which the fixture points at a zeroed table
 * before each test and clears afterwards. Tests write NAME.REF, load it through the source name
 * NAME.TXT, then call matchHeader and ask checkAllTextsFound whether a record is still unmatched.
 * A record's position is its text number; one holding number 0 counts as empty.
 */
#include "compiler/reference_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::Record;
using test_support::referenceFile;
using test_support::referenceFor;
using test_support::ScratchFolder;

class ReferenceTableTest : public testing::Test {
 protected:
  void SetUp() override { referenceTable = table_.data(); }
  void TearDown() override { referenceTable = nullptr; }

  // Loads `bytes` as the reference file of a source in a scratch folder.
  bool load(const std::string& bytes) {
    folder_.write("NAME.REF", bytes);
    return loadReferenceTable(folder_.file("NAME.TXT").c_str());
  }

  ScratchFolder folder_;
  std::vector<ReferenceRecord> table_ = std::vector<ReferenceRecord>(kReferenceCapacity, ReferenceRecord{});
};

TEST(ReferenceFileName, ReplacesTheLastThreeCharacters) {
  struct Case {
    const char* source;
    const char* reference;
  };
  // The last three characters are replaced whatever they are, so no dot is needed; "AB" has fewer
  // than three and comes back unchanged.
  const Case cases[] = {{"DEMO.TXT", "DEMO.REF"}, {"C:\\TEXTS\\DEMO.TXT", "C:\\TEXTS\\DEMO.REF"},
                        {"DEMO.ABC", "DEMO.REF"}, {"DEMOTXT", "DEMOREF"}, {"AB", "AB"}};
  for (const Case& c : cases) {
    char out[64];
    referenceFileName(c.source, out);
    EXPECT_STREQ(out, c.reference) << c.source;
  }
}

TEST_F(ReferenceTableTest, LoadsRecordsByPositionAndIgnoresBytesAfterThem) {
  ASSERT_TRUE(load(referenceFor({{1, 80, 40, 2}, {3, -5, 300, 1}}) + "trailing bytes"));
  EXPECT_EQ(table_[0].textNumber, 0);
  EXPECT_EQ(table_[1].maxChars, 80);
  EXPECT_EQ(table_[1].maxLineLength, 40);
  EXPECT_EQ(table_[3].maxChars, -5);
  EXPECT_EQ(table_[3].maxLineLength, 300);
  EXPECT_EQ(table_[4].textNumber, 0);
}

TEST_F(ReferenceTableTest, ExampleFileOfEighteenBytes) {
  // A two-byte count of 2 and two records of eight bytes: 2 + 2 * 8 = 18. The explicit length is
  // needed because the literal contains NULs.
  ASSERT_TRUE(load(std::string("\x02\0\0\0\0\0\0\0\0\0\x01\0\x50\0\x28\0\x02\0", 18)));
  EXPECT_TRUE(matchHeader({1, 80, 40, 2}, "NAME.TXT", 1));
  EXPECT_TRUE(checkAllTextsFound());
}

TEST_F(ReferenceTableTest, RefusesFilesThatCannotBeReadWhole) {
  std::vector<Record> three(3, Record{0, 0, 0, 0});
  std::string tooMany = referenceFile(std::vector<Record>(2001, Record{0, 0, 0, 0}));
  // In turn: no count, half a count, 25 bytes where three records need 26, and more records than
  // the table holds.
  const std::string cases[] = {"", "\x01", referenceFile(three).substr(0, 2 + 3 * 8 - 1), tooMany};
  for (const std::string& bytes : cases) {
    EXPECT_FALSE(load(bytes)) << bytes.size() << " bytes";
  }
  ScratchFolder empty;
  EXPECT_FALSE(loadReferenceTable(empty.file("NAME.TXT").c_str()));
}

TEST_F(ReferenceTableTest, ACountOfNoRecordsLoadsNothing) {
  ASSERT_TRUE(load(referenceFile({})));
  EXPECT_TRUE(matchHeader({0, 0, 0, 0}, "NAME.TXT", 1));
  EXPECT_TRUE(checkAllTextsFound());
}

TEST_F(ReferenceTableTest, MatchComparesAllFourValuesAndMarksTheRecordFound) {
  ASSERT_TRUE(load(referenceFor({{5, 10, 20, 3}})));
  // The first three each differ in one limit, while 4 and 6 name positions that hold no record.
  const TextHeader refused[] = {{5, 11, 20, 3}, {5, 10, 21, 3}, {5, 10, 20, 4}, {4, 0, 0, 0}, {6, 10, 20, 3}};
  for (const TextHeader& header : refused) EXPECT_FALSE(matchHeader(header, "NAME.TXT", 9));
  EXPECT_FALSE(checkAllTextsFound());
  EXPECT_TRUE(matchHeader({5, 10, 20, 3}, "NAME.TXT", 9));
  // Number 0 is the found mark, which lets checkAllTextsFound succeed.
  EXPECT_EQ(table_[5].textNumber, 0);
  EXPECT_TRUE(checkAllTextsFound());
}

TEST_F(ReferenceTableTest, ARecordHoldingAnotherNumberCanNeverMatch) {
  // referenceFile keeps the given order, so number 9 sits at position 2: header 2 meets a 9 there,
  // and header 9 meets an empty position.
  ASSERT_TRUE(load(referenceFile({{0, 0, 0, 0}, {0, 0, 0, 0}, {9, 1, 1, 1}})));
  EXPECT_FALSE(matchHeader({2, 1, 1, 1}, "NAME.TXT", 1));
  EXPECT_FALSE(matchHeader({9, 1, 1, 1}, "NAME.TXT", 1));
  EXPECT_FALSE(checkAllTextsFound());
}

TEST_F(ReferenceTableTest, NumbersOutsideTheTableNeverMatchAndTouchNothing) {
  ASSERT_TRUE(load(referenceFor({{1999, 1, 1, 1}})));
  std::vector<ReferenceRecord> before = table_;
  for (std::int16_t number : {std::int16_t{-1}, std::int16_t{-999}, std::int16_t{2000}, std::int16_t{9999}}) {
    EXPECT_FALSE(matchHeader({number, 0, 0, 0}, "NAME.TXT", 1));
  }
  EXPECT_EQ(std::memcmp(before.data(), table_.data(), table_.size() * sizeof(ReferenceRecord)), 0);
  EXPECT_TRUE(matchHeader({1999, 1, 1, 1}, "NAME.TXT", 1));
}

}  // namespace
