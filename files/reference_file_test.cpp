/*
 * Checks the loading of reference files with real files in a scratch folder, and the check for
 * missing texts that follows it. The fixture writes NAME.REF, loads it under the name NAME.TXT and
 * gathers what is reported in Findings, so a test can compare the table and the findings of one
 * load. The source itself is never created, since loading uses nothing but its name.
 */
#include "files/reference_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::Record;
using test_support::referenceFile;
using test_support::referenceFor;
using test_support::ScratchFolder;

// The findings, by their code, file and numbers.
class Findings final : public DiagnosticSink {
 public:
  void report(const Diagnostic& d) override {
    EXPECT_EQ(d.severity, Severity::fatal);
    // Told holds the file name as a string of its own, because the buffer behind d.file is gone
    // once loadReferenceFile returns.
    told.push_back({d.code, d.file, d.found, d.textNumber, d.expected});
  }
  struct Told {
    DiagnosticCode code;
    std::string file;
    long found;
    std::int16_t textNumber;
    TextHeader expected;
  };
  std::vector<Told> told;
};

class ReferenceFileTest : public testing::Test {
 protected:
  // Loads `bytes` as the reference file of a source in a scratch folder.
  bool load(const std::string& bytes) {
    folder_.write("NAME.REF", bytes);
    // A load overwrites just the records its count covers, so without this reset a test with
    // several loads would see records of the one before.
    table_ = ReferenceTable{};
    findings_.told.clear();
    return loadReferenceFile(table_, folder_.file("NAME.TXT").c_str(), findings_);
  }

  ScratchFolder folder_;
  ReferenceTable table_;
  Findings findings_;
};

TEST(ReferenceFileName, ReplacesTheLastThreeCharacters) {
  struct Case {
    const char* source;
    const char* reference;
  };
  // The last two cases have no extension: seven characters still lose their last three, while two
  // characters are too few to replace.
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
  // Records stand at the index of their text number, so texts 1 and 3 make four records, with 0
  // and 2 as fillers. The 14 bytes after them would fill a fifth record if the count were ignored.
  folder_.write("NAME.REF", referenceFor({{1, 80, 40, 2}, {3, -5, 300, 1}}) + "trailing bytes");
  ASSERT_TRUE(loadReferenceFile(table_, folder_.file("NAME.TXT").c_str(), findings_, &count));
  EXPECT_EQ(count, 4);
  EXPECT_EQ(table_.record(0).textNumber, 0);
  EXPECT_EQ(table_.record(1).maxChars, 80);
  EXPECT_EQ(table_.record(1).maxLineLength, 40);
  EXPECT_EQ(table_.record(3).maxChars, -5);
  EXPECT_EQ(table_.record(3).maxLineLength, 300);
  // The first record past the count is still as the table was constructed.
  EXPECT_EQ(table_.record(4).textNumber, 0);
}

TEST_F(ReferenceFileTest, ExampleFileOfEighteenBytes) {
  // The length is given because the literal holds NULs. Two bytes of count (2) and two records of
  // 8 bytes make 18; the second record reads 1, 0x50 = 80, 0x28 = 40, 2.
  ASSERT_TRUE(load(std::string("\x02\0\0\0\0\0\0\0\0\0\x01\0\x50\0\x28\0\x02\0", 18)));
  EXPECT_EQ(table_.record(1).maxChars, 80);
  // Text 1 is missing until its header is taken below; the all-zero record 0 is not reported.
  EXPECT_FALSE(checkAllTextsFound(table_, findings_));
  ASSERT_EQ(findings_.told.size(), 1u);
  EXPECT_EQ(findings_.told[0].code, DiagnosticCode::missingText);
  EXPECT_EQ(findings_.told[0].textNumber, 1);
  EXPECT_EQ(findings_.told[0].expected.maxLineLength, 40);
  EXPECT_EQ(table_.take({1, 80, 40, 2}), HeaderVerdict::matches);
  EXPECT_TRUE(checkAllTextsFound(table_, findings_));
  // Still the finding from the first check: the passing one added none.
  EXPECT_EQ(findings_.told.size(), 1u);
}

TEST_F(ReferenceFileTest, RefusesFilesThatCannotBeReadWholeAndSaysWhy) {
  std::vector<Record> three(3, Record{0, 0, 0, 0});
  struct Case {
    std::string bytes;
    DiagnosticCode code;
    long found;
  };
  // In order: no count at all, half a count, three records short of their last byte (25 bytes
  // instead of 26), and a count beyond the capacity, which is the one case that hands back a
  // number.
  const Case cases[] = {{"", DiagnosticCode::fileUnreadable, 0},
                        {"\x01", DiagnosticCode::fileUnreadable, 0},
                        {referenceFile(three).substr(0, 2 + 3 * 8 - 1), DiagnosticCode::fileUnreadable, 0},
                        {referenceFile(std::vector<Record>(2001, Record{0, 0, 0, 0})), DiagnosticCode::tooManyRecords,
                         2001}};
  for (const Case& c : cases) {
    EXPECT_FALSE(load(c.bytes)) << c.bytes.size() << " bytes";
    ASSERT_EQ(findings_.told.size(), 1u) << c.bytes.size() << " bytes";
    EXPECT_EQ(findings_.told[0].code, c.code) << c.bytes.size() << " bytes";
    EXPECT_EQ(findings_.told[0].found, c.found) << c.bytes.size() << " bytes";
    EXPECT_EQ(findings_.told[0].file, folder_.file("NAME.REF"));
  }
  // A folder without NAME.REF, so the open itself fails and gets another code than a file that is
  // too short.
  ScratchFolder empty;
  findings_.told.clear();
  EXPECT_FALSE(loadReferenceFile(table_, empty.file("NAME.TXT").c_str(), findings_));
  ASSERT_EQ(findings_.told.size(), 1u);
  EXPECT_EQ(findings_.told[0].code, DiagnosticCode::fileUnopenable);
  EXPECT_EQ(findings_.told[0].file, empty.file("NAME.REF"));
}

TEST_F(ReferenceFileTest, ACountOfNoRecordsLoadsNothing) {
  // Unlike an empty file, a count of zero is valid: the load succeeds, and no text can be missing.
  ASSERT_TRUE(load(referenceFile({})));
  EXPECT_EQ(table_.take({0, 0, 0, 0}), HeaderVerdict::matches);
  EXPECT_TRUE(checkAllTextsFound(table_, findings_));
  EXPECT_TRUE(findings_.told.empty());
}

}  // namespace
