/*
 * Checks the naming, loading and matching of reference files against real files in a scratch
 * folder. The fixture writes given bytes as NAME.REF and loads them under the source name
 * NAME.TXT, so each load also passes through the name derivation. The tests then look at single
 * records or hold headers against the table, where the order of calls counts, because a match
 * changes what checkAllTextsFound answers.
 */
#include "compiler/reference_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::Record;
using test_support::referenceFile;
using test_support::referenceFor;
using test_support::ScratchFolder;

class ReferenceFileTest : public testing::Test {
 protected:
  // Loads `bytes` as the reference file of a source in a scratch folder.
  bool load(const std::string& bytes) {
    folder_.write("NAME.REF", bytes);
    // Loading requires a table of zeros, and a test may load several times; without the reset,
    // records of an earlier load would remain.
    table_ = ReferenceTable{};
    return loadReferenceFile(table_, folder_.file("NAME.TXT").c_str());
  }

  ScratchFolder folder_;
  ReferenceTable table_;
};

TEST(ReferenceFileName, ReplacesTheLastThreeCharacters) {
  struct Case {
    const char* source;
    const char* reference;
  };
  const Case cases[] = {{"DEMO.TXT", "DEMO.REF"}, {"C:\\TEXTS\\DEMO.TXT", "C:\\TEXTS\\DEMO.REF"},
                        {"DEMO.ABC", "DEMO.REF"}, {"DEMOTXT", "DEMOREF"}, {"AB", "AB"}};
  for (const Case& c : cases) {
    char out[64];
    referenceFileName(c.source, out);
    EXPECT_STREQ(out, c.reference) << c.source;
  }
}

TEST_F(ReferenceFileTest, LoadsRecordsByPositionAndIgnoresBytesAfterThem) {
  int count = 0;
  folder_.write("NAME.REF", referenceFor({{1, 80, 40, 2}, {3, -5, 300, 1}}) + "trailing bytes");
  ASSERT_TRUE(loadReferenceFile(table_, folder_.file("NAME.TXT").c_str(), &count));
  // Numbers 1 and 3 need four records, 0 to 3, because a record's place in the file is its text
  // number.
  EXPECT_EQ(count, 4);
  EXPECT_EQ(table_.record(0).textNumber, 0);
  EXPECT_EQ(table_.record(1).maxChars, 80);
  EXPECT_EQ(table_.record(1).maxLineLength, 40);
  EXPECT_EQ(table_.record(3).maxChars, -5);
  EXPECT_EQ(table_.record(3).maxLineLength, 300);
  // The trailing bytes would fill a fifth record; it stays zero because the count ends the
  // reading.
  EXPECT_EQ(table_.record(4).textNumber, 0);
}

TEST_F(ReferenceFileTest, ExampleFileOfEighteenBytes) {
  // Two count bytes and two records of 8 bytes make 18. Record 0 is all zero and requires nothing;
  // record 1 holds 1, 0x50 = 80, 0x28 = 40 and 2. The explicit length keeps the NUL bytes.
  ASSERT_TRUE(load(std::string("\x02\0\0\0\0\0\0\0\0\0\x01\0\x50\0\x28\0\x02\0", 18)));
  EXPECT_FALSE(checkAllTextsFound(table_));
  EXPECT_TRUE(matchHeader(table_, {1, 80, 40, 2}, "NAME.TXT", 1));
  EXPECT_TRUE(checkAllTextsFound(table_));
}

TEST_F(ReferenceFileTest, RefusesFilesThatCannotBeReadWhole) {
  std::vector<Record> three(3, Record{0, 0, 0, 0});
  std::string tooMany = referenceFile(std::vector<Record>(2001, Record{0, 0, 0, 0}));
  // In turn: no count, half a count, the last record one byte short (25 of 26 bytes), and one
  // record more than the table holds.
  const std::string cases[] = {"", "\x01", referenceFile(three).substr(0, 2 + 3 * 8 - 1), tooMany};
  for (const std::string& bytes : cases) {
    EXPECT_FALSE(load(bytes)) << bytes.size() << " bytes";
  }
  ScratchFolder empty;
  EXPECT_FALSE(loadReferenceFile(table_, empty.file("NAME.TXT").c_str()));
}

TEST_F(ReferenceFileTest, ACountOfNoRecordsLoadsNothing) {
  ASSERT_TRUE(load(referenceFile({})));
  // A zero header matches the zero record 0 even though the file supplied none.
  EXPECT_TRUE(matchHeader(table_, {0, 0, 0, 0}, "NAME.TXT", 1));
  EXPECT_TRUE(checkAllTextsFound(table_));
}

TEST_F(ReferenceFileTest, HeadersAreHeldAgainstTheLoadedRecords) {
  ASSERT_TRUE(load(referenceFor({{5, 10, 20, 3}})));
  // A mismatch must leave the text expected: the check below still fails, and the right header is
  // accepted afterwards.
  EXPECT_FALSE(matchHeader(table_, {5, 11, 20, 3}, "NAME.TXT", 9));
  EXPECT_FALSE(matchHeader(table_, {2000, 0, 0, 0}, "NAME.TXT", 9));
  EXPECT_FALSE(headerNumberInTable({-1, 0, 0, 0}, "NAME.TXT", 9));
  EXPECT_TRUE(headerNumberInTable({1999, 0, 0, 0}, "NAME.TXT", 9));
  EXPECT_FALSE(checkAllTextsFound(table_));
  EXPECT_TRUE(matchHeader(table_, {5, 10, 20, 3}, "NAME.TXT", 9));
  EXPECT_TRUE(checkAllTextsFound(table_));
}

}  // namespace
