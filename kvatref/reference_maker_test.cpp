/*
 * Checks the steps of the reference maker one by one: collectReferences on sources in a scratch
 * folder, writeReferenceFile by the bytes it leaves, writeSkeleton and judgeReference on tables
 * filled in memory. The last test closes the circle and compiles a skeleton as a source. The cases
 * of a test share the fixture's table and image, and googletest calls SetUp once for each test, so
 * a loop over cases must call it again itself. Records are listed as number, characters, line
 * length and lines, and their place in the list is their slot in the table.
 */
#include "reference_maker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/compilation_pass.h"
#include "core/reference_table.h"
#include "tests/support/test_support.h"

namespace {

using test_support::lines;
using test_support::Record;
using test_support::referenceFile;
using test_support::referenceFor;
using test_support::ScratchFolder;

// An empty table, as the program allocates it.
class ReferenceMaker : public ::testing::Test {
 protected:
  // Replaces the whole table, so no record of an earlier case is left behind.
  void SetUp() override { records_ = ReferenceTable{}; }
  // The slot is the place in the list, not r.textNumber: so a test can put a text under another
  // number. Slots past the list keep what they held.
  void setRecords(const std::vector<Record>& records) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      const Record& r = records[i];
      records_.setRecord(static_cast<int>(i), {r.textNumber, r.maxChars, r.maxLineLength, r.maxLines});
    }
  }
  // Slots 0 to count - 1. With kReferenceCapacity it is the whole table, which also shows a record
  // set where none belongs.
  std::vector<Record> recordsUpTo(int count) const {
    std::vector<Record> out;
    for (int i = 0; i < count; ++i) {
      const ReferenceRecord& r = records_.record(i);
      out.push_back({r.textNumber, r.maxChars, r.maxLineLength, r.maxLines});
    }
    return out;
  }
  // The name is only printed in the first comment line; no file of that name is needed.
  std::string skeleton(const char* name, int count) {
    std::string out;
    StringSink sink(out);
    writeSkeleton(name, records_, count, sink);
    return out;
  }

  ReferenceTable records_;
  // Room for the compiled texts, in the size collectReferences requires; no test reads it.
  std::uint8_t image_[kTextImageSize];
};

// The records as text, the all-zero ones left out, for readable failures.
std::string shown(const std::vector<Record>& records) {
  std::string out;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    // Slot 3 with {3, -5, 0, 2} becomes "3:[3:-5:0:2] ". As all-zero records are skipped, a short
    // list and a whole table compare equal when only zeros follow.
    if (r.textNumber == 0 && r.maxChars == 0 && r.maxLineLength == 0 && r.maxLines == 0) continue;
    out += std::to_string(i) + ":[" + std::to_string(r.textNumber) + ":" + std::to_string(r.maxChars) + ":" +
           std::to_string(r.maxLineLength) + ":" + std::to_string(r.maxLines) + "] ";
  }
  return out;
}

TEST_F(ReferenceMaker, EveryHeaderBecomesTheRecordOfItsNumber) {
  struct Case {
    const char* what;
    std::string source;
    int count;
    std::vector<Record> records;
  };
  // The count is the highest number + 1, not the number of headers: texts 1, 2 and 5 give 6, with
  // zeros in slots 0, 3 and 4. A lone [End] leaves an all-zero record, so only its count of 1
  // tells it from a source without headers, which gives 0. Blanks and a plus sign are taken in a
  // header's fields: "  12" and "+10" are 12 and 10.
  const Case cases[] = {
      {"texts with gaps",
       lines({"comment", "[0001:060:030:003]", "Hi[End]", "[0002:040:020:002]", "[End]", "[0005:080:040:004]",
              "Bye[End]"}),
       6,
       {{0, 0, 0, 0}, {1, 60, 30, 3}, {2, 40, 20, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {5, 80, 40, 4}}},
      {"text 0 keeps the number 0 and its limits", lines({"[0000:010:005:002]", "Hi[End]", "[0001:001:001:001]",
                                                          "[End]"}),
       2,
       {{0, 10, 5, 2}, {1, 1, 1, 1}}},
      {"a lone [End] opens text 0 without limits", lines({"[End]", "[End]"}), 1, {{0, 0, 0, 0}}},
      {"a header with blanks and signs", lines({"[  12:+10: 05:  2]", "Hi[End]"}), 13,
       {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
        {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {12, 10, 5, 2}}},
      {"no header at all", lines({"only", "comments"}), 0, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    ScratchFolder folder;
    folder.write("DEMO.TXT", c.source);
    EXPECT_EQ(collectReferences(folder.file("DEMO.TXT").c_str(), records_, image_), c.count) << c.what;
    EXPECT_EQ(shown(recordsUpTo(kReferenceCapacity)), shown(c.records)) << c.what;
    EXPECT_FALSE(folder.exists("DEMO.CER")) << c.what;
  }
}

TEST_F(ReferenceMaker, ASourceWithErrorsGivesNoCountAndLeavesTheLogAlone) {
  // Each source fails in its own way: a header without numbers, a line of 5 characters where 3 are
  // allowed, number 1 after 2, the number 2000, a NUL inside a text, and a last text without its
  // [End]. The length 3 is given for the NUL's sake, since the literal alone would end there.
  const std::string sources[] = {
      lines({"[abc]"}),
      lines({"[0001:005:003:002]", "Hello[End]"}),
      lines({"[0002:005:005:002]", "a[End]", "[0001:005:005:002]", "b[End]"}),
      lines({"[2000:005:005:002]", "a[End]"}),
      lines({"[0001:005:005:002]", std::string("a\0b", 3) + "[End]"}),
      lines({"[0001:005:005:002]", "a[End]", "[0003:005:005:002]", "ab"}),
  };
  for (const std::string& source : sources) {
    SetUp();
    ScratchFolder folder;
    folder.write("DEMO.TXT", source);
    // An old log shows more than a missing one would: it may be neither rewritten nor deleted.
    folder.write("DEMO.CER", "an earlier log");
    // -1 and not 0, which is the count of a source without headers.
    EXPECT_EQ(collectReferences(folder.file("DEMO.TXT").c_str(), records_, image_), -1) << source;
    EXPECT_EQ(folder.read("DEMO.CER"), "an earlier log") << source;
    EXPECT_FALSE(folder.exists("DEMO.REF")) << source;
  }
}

TEST_F(ReferenceMaker, TheReferenceFileHoldsTheCountAndTheRecords) {
  // The limits are written as they stand, without a judgement. The -5 checks the sign: it goes out
  // as 0xFFFB, low byte first.
  setRecords({{0, 10, 5, 2}, {1, 60, 30, 3}, {0, 0, 0, 0}, {3, -5, 999, 7}});
  ScratchFolder folder;
  // Longer than the 2 + 4 * 8 = 34 bytes that replace it, so any rest of the old file would show.
  folder.write("DEMO.REF", std::string(1000, 'x'));
  ASSERT_TRUE(writeReferenceFile(folder.file("DEMO.REF").c_str(), records_, 4));
  EXPECT_EQ(folder.read("DEMO.REF"), referenceFile({{0, 10, 5, 2}, {1, 60, 30, 3}, {0, 0, 0, 0}, {3, -5, 999, 7}}));
  ASSERT_TRUE(writeReferenceFile(folder.file("DEMO.REF").c_str(), records_, 0));
  // No records still leave the count, two zero bytes. The length is needed because the literal
  // begins with a NUL.
  EXPECT_EQ(folder.read("DEMO.REF"), std::string("\0\0", 2));
  // The folder "missing" does not exist, so the file cannot be made.
  EXPECT_FALSE(writeReferenceFile(folder.file("missing/DEMO.REF").c_str(), records_, 0));
}

TEST_F(ReferenceMaker, TheSkeletonShowsEveryTextASourceMayHold) {
  struct Case {
    const char* what;
    std::vector<Record> records;
    std::string skeleton;  // after the first comment line
  };
  // An all-zero record gives no line at all. Record 3 with -100 shows the order of the checks:
  // limits no header can declare are reported before limits without a text. A line length of -1
  // does fit a header, so that text gets past this check and is turned into a comment only when it
  // is about to be written.
  const Case cases[] = {
      {"required texts in number order", {{0, 0, 0, 0}, {1, 60, 30, 3}, {0, 0, 0, 0}, {3, 5, 5, 2}},
       lines({"[0001:060:030:003]", "[End]", "[0003:005:005:002]", "[End]"}, "\r\n")},
      {"text 0 with limits", {{0, 10, 5, 2}},
       lines({"Text 0 is never required; these are the limits it must declare", "[0000:010:005:002]", "[End]"},
             "\r\n")},
      {"records no header can show",
       {{7, 0, 0, 0}, {0, 1, 2, 3}, {2, 1000, 5, 5}, {0, 0, -100, 0}, {4, 1, 1, 1}},
       lines({"Record 0 holds text number 7 (limits 0, 0, 0): no header can match it",
              "Record 1 requires no text but holds the limits 1, 2, 3",
              "Record 2 requires its text with limits 1000, 5, 5, which no header can declare",
              "Record 3 requires no text with limits 0, -100, 0, which no header can declare", "[0004:001:001:001]",
              "[End]"},
             "\r\n")},
      {"a line length below 0: no source holds the text",
       {{0, 0, 0, 0}, {1, 5, -1, 1}, {2, 5, 5, 1}, {3, 5, -2, 1}, {0, 9, 9, 9}},
       lines({"Text 1: its line length -1 holds no line, so no source can hold it", "[0002:005:005:001]", "[End]",
              "Text 3: its line length -2 holds no line, so no source can hold it",
              "Record 4 requires no text but holds the limits 9, 9, 9"},
             "\r\n")},
  };
  for (const Case& c : cases) {
    SetUp();
    setRecords(c.records);
    std::string out = skeleton("DEMO.REF", static_cast<int>(c.records.size()));
    std::string top = "Skeleton of DEMO.REF, " + std::to_string(c.records.size()) +
                      " records: each text goes before its [End].\r\n";
    EXPECT_EQ(out, top + c.skeleton) << c.what;
  }
}

TEST_F(ReferenceMaker, AReferenceFileThatNoSourceOrNoTextZeroMeetsIsJudgedSo) {
  struct Case {
    const char* what;
    std::vector<Record> records;
    ReferenceFault fault;
    int record;
  };
  // In the first case text 3 passes with -5 characters and -2 lines, as an empty text still
  // compiles under them; a line length below 0 is what leaves no room even for that. Limits in a
  // slot other than 0 that requires no text are not judged.
  const Case cases[] = {
      {"texts a source can hold", {{0, 10, 5, 2}, {1, 60, 30, 3}, {0, 4, 4, 4}, {3, -5, 0, -2}},
       ReferenceFault::none, -1},
      {"no records", {}, ReferenceFault::none, -1},
      {"a record under another number", {{0, 0, 0, 0}, {1, 5, 5, 1}, {9, 5, 5, 1}}, ReferenceFault::noSource, 2},
      {"a number in record 0", {{7, 0, 0, 0}}, ReferenceFault::noSource, 0},
      {"a required text with limits no header declares", {{0, 0, 0, 0}, {1, 1000, 5, 5}}, ReferenceFault::noSource,
       1},
      {"a required text whose line length holds no line", {{0, 0, 0, 0}, {1, 5, -1, 1}}, ReferenceFault::noSource, 1},
      {"record 0 with limits no header declares", {{0, 1000, 5, 5}, {1, 5, 5, 1}}, ReferenceFault::textZeroRefused,
       0},
      {"record 0 whose line length holds no line", {{0, 5, -1, 1}}, ReferenceFault::textZeroRefused, 0},
      {"no source outweighs text 0", {{0, 1000, 5, 5}, {1, 5, 5, 1}, {3, 5, 5, 1}}, ReferenceFault::noSource, 2},
      {"a record that requires nothing may hold any limits", {{0, 0, 0, 0}, {0, 1000, -7, 1}},
       ReferenceFault::none, -1},
  };
  for (const Case& c : cases) {
    SetUp();
    setRecords(c.records);
    // A refused text 0 is only remembered while the loop goes on, but a record that bars every
    // source returns at once. So 1000 in record 0 and number 3 in slot 2 give noSource with record
    // 2.
    ReferenceVerdict verdict = judgeReference(records_, static_cast<int>(c.records.size()));
    EXPECT_EQ(verdict.fault, c.fault) << c.what;
    EXPECT_EQ(verdict.record, c.record) << c.what;
  }
}

// A skeleton is a source: kvatref gives back the records kvat needs of it.
TEST_F(ReferenceMaker, KvatrefOfASkeletonGivesTheRequiredRecordsBack) {
  // Record 2 has limits but requires no text. The skeleton has only a comment line for it, so it
  // does not come back.
  const std::vector<Record> original = {{0, 10, 5, 2}, {1, 60, 30, 3}, {0, 4, 4, 4}, {3, -5, 0, 2}};
  setRecords(original);
  ScratchFolder folder;
  folder.write("SKEL.TXT", skeleton("DEMO.REF", 4));
  // Without this the records set above could pass for those read back.
  SetUp();
  ASSERT_EQ(collectReferences(folder.file("SKEL.TXT").c_str(), records_, image_), 4);
  EXPECT_EQ(shown(recordsUpTo(kReferenceCapacity)), "0:[0:10:5:2] 1:[1:60:30:3] 3:[3:-5:0:2] ");
}

}  // namespace
