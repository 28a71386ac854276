// The pass as the tools run it: over bytes in memory, with a table of their
// own or none, seen by an observer, its findings as values, and one text at
// a time.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/compilation_pass.h"
#include "core/reference_table.h"
#include "platform/files.h"
#include "tests/support/test_support.h"

namespace {

using test_support::lines;
using test_support::referenceFor;

// A finding as kept after the call: its line copied out of the reader.
struct Finding {
  DiagnosticCode code;
  Severity severity;
  std::int64_t line;
  int column;
  std::int16_t textNumber;
  int textLine;
  long found;
  long allowed;
  TextHeader expected;
  std::string quoted;
};

std::string bytesOf(const LineSeen& line) { return std::string(line.line); }

// Everything the observer and the sink are told, one line per call.
class Seen final : public PassObserver, public DiagnosticSink {
 public:
  void comment(const LineSeen& line) override {
    events.push_back("comment " + std::to_string(line.lineNumber) + " " + bytesOf(line));
  }
  void header(const HeaderSeen& opened) override {
    const TextHeader& h = opened.header;
    events.push_back("header " + std::to_string(opened.line.lineNumber) + " " + bytesOf(opened.line) + " = " +
                     std::to_string(h.textNumber) + "/" + std::to_string(h.maxChars) + "/" +
                     std::to_string(h.maxLineLength) + "/" + std::to_string(h.maxLines));
  }
  void bodyLine(const BodyLineSeen& line) override {
    events.push_back("body " + std::to_string(line.textNumber) + "." + std::to_string(line.textLine) + " " +
                     bytesOf(line.line) + " (" + std::to_string(line.contentLength) + ")");
  }
  void text(const TextSeen& t) override {
    const char* how = t.how == TextEnd::closed ? "closed" : t.how == TextEnd::open ? "open" : "abandoned";
    events.push_back("text " + std::to_string(t.header.textNumber) + " from line " + std::to_string(t.headerLine) +
                     " bytes " + std::to_string(t.begin) + ".." + std::to_string(t.end) + " chars " +
                     std::to_string(t.chars) + " lines " + std::to_string(t.lines) + " " + how);
  }
  void report(const Diagnostic& d) override {
    findings.push_back({d.code, d.severity, d.line, d.column, d.textNumber, d.textLine, d.found, d.allowed, d.expected,
                        std::string(d.quoted)});
    events.push_back("finding at " + std::to_string(d.line));
  }

  std::vector<std::string> events;
  std::vector<Finding> findings;
};

class PassHooksTest : public testing::Test {
 protected:
  // The source compiled from memory, seen by `seen`, against `table_` (or,
  // with `ReferenceUse::none`, with any header in the table's range taken).
  enum class ReferenceUse { table, none };
  std::optional<std::uint16_t> compileInMemory(const std::string& source, Seen& seen,
                                               ReferenceUse use = ReferenceUse::none) {
    PassSetup setup;
    setup.sourceName = "NAME.TXT";
    setup.table = use == ReferenceUse::table ? &table_ : nullptr;
    setup.observer = &seen;
    setup.sink = &seen;
    return compileSourceBytes(source, image_, setup);
  }

  ReferenceTable table_;
  std::vector<std::uint8_t> image_ = std::vector<std::uint8_t>(kTextImageSize);
};

TEST_F(PassHooksTest, ALongSourceLedByAByteOrderMarkCompilesAsItsTextsSay) {
  // A source longer than one block of the reader, led by a byte-order mark.
  std::string source = lines({"[0001:010:005:002]", "Hello", "World[End]"});
  std::string comment(70000, 'c');
  source = "\xEF\xBB\xBF" + comment + "\n" + std::string(100000, '\n') + source;
  table_.setRecord(1, {1, 10, 5, 2});
  Seen seen;
  std::optional<std::uint16_t> laid = compileInMemory(source, seen, ReferenceUse::table);
  ASSERT_EQ(laid, 12);
  EXPECT_EQ(std::string(image_.begin(), image_.begin() + *laid), std::string("Hello\nWorld\0", 12));
  EXPECT_EQ(table_.firstMissing(), std::nullopt);
}

TEST_F(PassHooksTest, TheHooksSeeCommentsHeadersBodyLinesAndTextsInTheirOrder) {
  Seen seen;
  std::string source = lines({"; greeting", "[0001:010:005:002] first", "Hello  ", "World[End]", "",
                              "[0003:003:003:002]", "Bye", "[End]"});
  ASSERT_EQ(compileInMemory(source, seen), 18);
  EXPECT_EQ(seen.events, (std::vector<std::string>{
                             "comment 1 ; greeting",
                             "header 2 [0001:010:005:002] first = 1/10/5/2",
                             "body 1.1 Hello   (5)",
                             "body 1.2 World[End] (5)",
                             "text 1 from line 2 bytes 0..11 chars 11 lines 2 closed",
                             "comment 5 ",
                             "header 6 [0003:003:003:002] = 3/3/3/2",
                             "body 3.1 Bye (3)",
                             "body 3.2 [End] (0)",
                             "text 3 from line 6 bytes 13..17 chars 4 lines 2 closed",
                         }));
}

TEST_F(PassHooksTest, AHeaderTheTableRefusesEndsThePassAtOnceWithItsRecord) {
  table_.setRecord(1, {1, 10, 5, 2});
  table_.setRecord(2, {2, 10, 5, 3});
  Seen seen;
  std::string source = lines({"[0001:010:005:002]", "a[End]", "[0002:010:005:002]", "b[End]", "; never read"});
  EXPECT_EQ(compileInMemory(source, seen, ReferenceUse::table), std::nullopt);
  ASSERT_EQ(seen.findings.size(), 1u);
  const Finding& f = seen.findings[0];
  EXPECT_EQ(f.code, DiagnosticCode::headerDiffers);
  EXPECT_EQ(f.severity, Severity::fatal);
  EXPECT_EQ(f.line, 3);
  EXPECT_EQ(f.column, 15) << "the first field that differs: the lines";
  EXPECT_EQ(f.expected.maxLines, 3);
  EXPECT_EQ(seen.events.back(), "finding at 3");
}

TEST_F(PassHooksTest, WithoutATableANumberOutOfRangeEndsThePass) {
  Seen seen;
  EXPECT_EQ(compileInMemory(lines({"[2000:010:005:002]", "a[End]", "[x]"}), seen), std::nullopt);
  ASSERT_EQ(seen.findings.size(), 1u);
  EXPECT_EQ(seen.findings[0].code, DiagnosticCode::numberOutOfRange);
  EXPECT_EQ(seen.findings[0].textNumber, 2000);
  EXPECT_EQ(seen.findings[0].column, 2);
}

TEST_F(PassHooksTest, AFailedReadIsAFatalFindingAboutTheSource) {
  // A stream open for writing only: its first read fails, where the C
  // library says so (some read it as the end of the file).
  test_support::ScratchFolder folder;
  folder.write("NAME.TXT", "");
  {
    OpenStream probe(std::fopen(folder.file("NAME.TXT").c_str(), "wb"));
    ASSERT_NE(probe, nullptr);
    char byte = 0;
    if (std::fread(&byte, 1, 1, probe.get()) == 0 && std::ferror(probe.get()) == 0) {
      GTEST_SKIP() << "this host's C library reads a stream open for writing as the end of the file";
    }
  }
  OpenStream file(std::fopen(folder.file("NAME.TXT").c_str(), "wb"));
  ASSERT_NE(file, nullptr);
  SourceReader reader;
  openSourceReader(reader, file.get());
  Seen seen;
  PassSetup setup;
  setup.sourceName = "NAME.TXT";
  setup.sink = &seen;
  EXPECT_EQ(compileLines(reader, image_, setup), std::nullopt);
  ASSERT_EQ(seen.findings.size(), 1u);
  EXPECT_EQ(seen.findings[0].code, DiagnosticCode::fileUnreadable);
  EXPECT_EQ(seen.findings[0].line, 0);
}

struct ErrorCase {
  const char* name;
  std::string source;
  DiagnosticCode code;
  std::int64_t lineNumber;
  int column;
  std::int16_t textNumber;
  int textLine;
  long found;
  long allowed;
  std::string line;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class PassErrorRecords : public PassHooksTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(PassErrorRecords, NameTheLimitTheLineAndTheNumbers) {
  const ErrorCase& c = GetParam();
  Seen seen;
  EXPECT_EQ(compileInMemory(c.source, seen), std::nullopt);
  ASSERT_EQ(seen.findings.size(), 1u);
  const Finding& f = seen.findings[0];
  EXPECT_EQ(f.code, c.code);
  EXPECT_EQ(f.severity, Severity::error);
  EXPECT_EQ(f.line, c.lineNumber);
  EXPECT_EQ(f.column, c.column);
  EXPECT_EQ(f.textNumber, c.textNumber);
  EXPECT_EQ(f.textLine, c.textLine);
  EXPECT_EQ(f.found, c.found);
  EXPECT_EQ(f.allowed, c.allowed);
  // Of a long line, the finding holds what the reader kept; its first 200
  // characters are what a message quotes.
  EXPECT_EQ(f.quoted.substr(0, 200), c.line.substr(0, 200));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PassErrorRecords,
    testing::Values(
        ErrorCase{"SyntaxError", lines({"; c", "[oops"}), DiagnosticCode::syntaxError, 2, 1, 0, 0, 0, 0, "[oops"},
        ErrorCase{"IllegalTextNumber", lines({"[0005:010:010:002]", "a[End]", "[0004:010:010:002]", "b[End]"}),
                  DiagnosticCode::illegalTextNumber, 3, 1, 4, 0, 4, 6, "[0004:010:010:002]"},
        ErrorCase{"LineTooLong", lines({"[0012:080:040:004]", "short", std::string(45, 'x') + "  ", "[End]"}),
                  DiagnosticCode::lineTooLong, 3, 41, 12, 2, 45, 40, std::string(45, 'x')},
        // "abcd", its line feed and "efg" make 8 where 5 + 2 are allowed: the
        // eighth is the "g".
        ErrorCase{"TextTooLong", lines({"[0007:005:010:002]", "abcd", "efg[End]"}), DiagnosticCode::textTooLong, 3, 3,
                  7, 2, 8, 7, "efg[End]"},
        // The line feed after "b" begins a third line.
        ErrorCase{"TooManyLines", lines({"[0007:050:010:002]", "a", "b", "c[End]"}), DiagnosticCode::tooManyLines, 3,
                  2, 7, 2, 3, 2, "b"},
        ErrorCase{"LineLongerThanAnyHeaderAllows", lines({"[0012:999:999:004]", std::string(201, 'x'), "[End]"}),
                  DiagnosticCode::lineTooLong, 2, 201, 12, 1, 201, 200, std::string(201, 'x')},
        ErrorCase{"ALongLineIsMeasuredWhole", lines({"[0012:999:040:004]", std::string(70000, 'x') + "   ", "[End]"}),
                  DiagnosticCode::lineTooLong, 2, 41, 12, 1, 70000, 40, std::string(200, 'x')},
        // A long line is measured as a short one is: without the [End] it
        // closes with, and with the bytes of one it only seems to close with.
        ErrorCase{"ALongClosingLineIsMeasuredWithoutItsEndMark",
                  lines({"[0012:999:999:004]", std::string(300, 'x') + "[End]  "}), DiagnosticCode::lineTooLong, 2,
                  201, 12, 1, 300, 200, std::string(200, 'x')},
        ErrorCase{"ALongLineThatOnlySeemsToCloseIsMeasuredWhole",
                  lines({"[0012:999:999:004]", std::string(252, 'x') + "[End" + std::string(70000, ' ') + "]", "[End]"}),
                  DiagnosticCode::lineTooLong, 2, 201, 12, 1, 252 + 4 + 70000 + 1, 200, std::string(200, 'x')},
        ErrorCase{"NoEndMarkIsToldAtTheHeader", lines({"[0001:010:010:002]", "a[End]", "[0002:010:010:002]", "b"}),
                  DiagnosticCode::noEndMark, 3, 1, 2, 2, 0, 0, ""},
        ErrorCase{"NulInLine", std::string("[0001:010:010:002]\na\0b\n[End]\n", 29), DiagnosticCode::nulInLine, 2, 2, 1, 1,
                  0, 0, std::string("a\0b", 3)}),
    [](const testing::TestParamInfo<ErrorCase>& param) { return std::string(param.param.name); });

// What a fault of a source is told as.
struct Told {
  DiagnosticCode code;
  Severity severity;
  std::int64_t line;
  int column;
  long found;
  bool operator==(const Told&) const = default;
};

void PrintTo(const Told& t, std::ostream* out) {
  *out << "code " << static_cast<int>(t.code) << " severity " << static_cast<int>(t.severity) << " at " << t.line
       << ":" << t.column << " found " << t.found;
}

struct FaultCase {
  const char* name;
  std::string source;
  std::vector<Told> told;  // in the order told
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class EachFault : public PassHooksTest, public testing::WithParamInterface<FaultCase> {};

// A source with N faults in N texts or N lines gives N errors: no cascade
// from the lines after an error, and every line of an abandoned text
// checked.
TEST_P(EachFault, IsToldOnceAndNoFaultIsLeftUnsaid) {
  const FaultCase& c = GetParam();
  Seen seen;
  std::optional<std::uint16_t> laid = compileInMemory(c.source, seen);
  bool anError = false;
  std::vector<Told> told;
  for (const Finding& f : seen.findings) {
    told.push_back({f.code, f.severity, f.line, f.column, f.found});
    anError = anError || f.severity != Severity::warning;
  }
  EXPECT_EQ(told, c.told);
  EXPECT_EQ(laid.has_value(), !anError) << "a warning changes no status";
}

constexpr Severity kError = Severity::error;
constexpr Severity kWarning = Severity::warning;

INSTANTIATE_TEST_SUITE_P(
    Cases, EachFault,
    testing::Values(
        FaultCase{"TwoOverLongLinesOfOneText", lines({"[0001:020:005:004]", "abcdefg", "hijklmn", "ok[End]"}),
                  {{DiagnosticCode::lineTooLong, kError, 2, 6, 7}, {DiagnosticCode::lineTooLong, kError, 3, 6, 7}}},
        // 13 allowed; the whole text counts 6 + 3 + 4 characters and 3 line
        // feeds: the budget is first passed at the "c" of "abcd".
        FaultCase{"AnOverLongLineAndTheBudgetPassedLater",
                  lines({"[0001:010:004:003]", "abcdef", "abc", "abcd", "[End]"}),
                  {{DiagnosticCode::lineTooLong, kError, 2, 5, 6}, {DiagnosticCode::textTooLong, kError, 4, 3, 16}}},
        FaultCase{"AnOverLongLineAndALineTooManyLater", lines({"[0001:050:003:002]", "abcd", "ab", "c[End]"}),
                  {{DiagnosticCode::lineTooLong, kError, 2, 4, 4}, {DiagnosticCode::tooManyLines, kError, 3, 3, 3}}},
        FaultCase{"TheLinesOfAnAbandonedTextAreNoSyntaxErrorsAndItsEndNoText",
                  lines({"[0001:009:005:005]", "toolong", "[x]", "[End]", "[0002:005:005:002]", "two[End]"}),
                  {{DiagnosticCode::lineTooLong, kError, 2, 6, 7}}},
        FaultCase{"ANulInAnAbandonedText", std::string("[0001:005:005:003]\ntoolong\na\0b\n[End]\n", 37),
                  {{DiagnosticCode::lineTooLong, kError, 2, 6, 7}, {DiagnosticCode::nulInLine, kError, 3, 2, 0}}},
        FaultCase{"AForgottenEndThatFitsIsLaidWithAWarning",
                  lines({"[0001:020:020:002]", "[0002:005:005:001]", "[End]"}),
                  {{DiagnosticCode::headerInText, kWarning, 2, 1, 0}}},
        FaultCase{"AForgottenEndThatBreaksTheLimitsOpensTheNextText",
                  lines({"[0001:020:010:002]", "Hello", "[0002:010:005:001]", "Bye[End]"}),
                  {{DiagnosticCode::headerInText, kWarning, 3, 1, 0}, {DiagnosticCode::lineTooLong, kError, 3, 11, 18}}},
        FaultCase{"AHeaderEndsAnAbandonedTextWithAWarning",
                  lines({"[0001:005:005:002]", "toolong", "[0002:005:005:002]", "two[End]"}),
                  {{DiagnosticCode::lineTooLong, kError, 2, 6, 7}, {DiagnosticCode::headerInText, kWarning, 3, 1, 0}}},
        FaultCase{"TheLinesOfARefusedHeaderAreItsOwn",
                  lines({"[0005:005:005:002]", "a[End]", "[0004:005:005:002]", "not checked at all", "[x]", "[End]",
                         "[0006:005:005:002]", "six[End]"}),
                  {{DiagnosticCode::illegalTextNumber, kError, 3, 1, 4}}},
        FaultCase{"AnAbandonedTextAtTheEndOfTheSource", lines({"[0001:009:005:005]", "toolong", "more"}),
                  {{DiagnosticCode::lineTooLong, kError, 2, 6, 7}, {DiagnosticCode::noEndMark, kError, 1, 1, 0}}},
        FaultCase{"ARefusedHeaderAtTheEndOfTheSource", lines({"[0005:005:005:002]", "a[End]", "[0004:005:005:002]"}),
                  {{DiagnosticCode::illegalTextNumber, kError, 3, 1, 4}, {DiagnosticCode::noEndMark, kError, 3, 1, 0}}},
        FaultCase{"OneFaultInEachOfThreeTexts",
                  lines({"[0001:005:005:002]", "toolong", "[End]", "[0002:003:005:002]", "ab", "cd", "[End]",
                         "[0003:050:010:001]", "a", "b[End]"}),
                  {{DiagnosticCode::lineTooLong, kError, 2, 6, 7},
                   {DiagnosticCode::textTooLong, kError, 6, 3, 6},
                   {DiagnosticCode::tooManyLines, kError, 9, 2, 2}}}),
    [](const testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.name); });

// A text checked alone: the errors carry what the whole text needs.
TEST(CompileText, ErrorsOfTheBudgetAndTheLinesCarryWhatTheWholeTextNeeds) {
  struct Case {
    std::string body;
    TextHeader limits;
    DiagnosticCode code;
    int textLine;
    long found;
    long allowed;
  };
  const Case cases[] = {
      {lines({"Hallo", std::string(45, 'W') + "[End]"}), {12, 80, 40, 4}, DiagnosticCode::lineTooLong, 2, 45, 40},
      // 3 + 4 + 6 characters and 2 line feeds: 15, where 9 + 3 are allowed.
      {lines({"abc", "defg", "hijklm[End]"}), {12, 9, 10, 3}, DiagnosticCode::textTooLong, 3, 15, 12},
      {lines({"a", "b", "c", "d", "[End]"}), {12, 50, 10, 3}, DiagnosticCode::tooManyLines, 3, 5, 3},
  };
  for (const Case& c : cases) {
    Seen seen;
    std::vector<std::uint8_t> image(kTextImageSize);
    EXPECT_EQ(compileText(c.limits, c.body, image, nullptr, &seen), std::nullopt);
    ASSERT_EQ(seen.findings.size(), 1u) << c.body;
    EXPECT_EQ(seen.findings[0].code, c.code) << c.body;
    EXPECT_EQ(seen.findings[0].textNumber, 12) << c.body;
    EXPECT_EQ(seen.findings[0].textLine, c.textLine) << c.body;
    EXPECT_EQ(seen.findings[0].found, c.found) << c.body;
    EXPECT_EQ(seen.findings[0].allowed, c.allowed) << c.body;
  }
}

TEST(CompileText, LaysTheTextAndStopsAtItsEnd) {
  // Bytes of a byte-order mark at the start of a text are its characters.
  std::string body = lines({"\xEF\xBB\xBFHallo", "Welt[End]", "[zzz] not read"});
  std::vector<std::uint8_t> image(kTextImageSize);
  std::optional<std::uint16_t> laid = compileText({3, 20, 10, 2}, body, image);
  ASSERT_EQ(laid, 14);
  EXPECT_EQ(std::string(image.begin(), image.begin() + *laid), std::string("\xEF\xBB\xBFHallo\nWelt\0", 14));
}

// The tightest header holds its text and declares its characters; one less
// of its line length or of its lines fails the text.
TEST(MeasureText, TheTightestHeaderHoldsTheTextAndNeedsItsLineLengthAndLines) {
  struct Case {
    std::string body;
    TextHeader tightest;
  };
  const Case cases[] = {
      // 5 characters and a line feed in 2 lines, the longest of 3.
      {lines({"ab", "cde[End]"}), {5, 5, 3, 2}},
      // An [End] on a line of its own: its line feed begins a second line.
      {lines({"one line", "[End]"}), {5, 8, 8, 2}},
      // 1100 characters and 5 line feeds: 999 characters, the other 106 of
      // the budget from the lines.
      {lines({std::string(200, 'x'), std::string(200, 'y'), std::string(200, 'z'), std::string(200, 'w'),
              std::string(200, 'v'), std::string(100, 'u') + "[End]"}),
       {5, 999, 200, 106}},
  };
  std::vector<std::uint8_t> image(kTextImageSize);
  for (const Case& c : cases) {
    TextNeeds needs;
    ASSERT_TRUE(measureText(c.body, image, needs)) << c.body;
    EXPECT_TRUE(needs.closed);
    TextHeader header;
    ASSERT_TRUE(tightestHeader(needs, 5, header)) << c.body;
    EXPECT_EQ(header.textNumber, c.tightest.textNumber);
    EXPECT_EQ(header.maxChars, c.tightest.maxChars) << c.body;
    EXPECT_EQ(header.maxLineLength, c.tightest.maxLineLength) << c.body;
    EXPECT_EQ(header.maxLines, c.tightest.maxLines) << c.body;
    EXPECT_NE(compileText(header, c.body, image), std::nullopt) << c.body;
    TextHeader less[] = {header, header};
    --less[0].maxLineLength;
    --less[1].maxLines;
    for (const TextHeader& tighter : less) {
      EXPECT_EQ(compileText(tighter, c.body, image), std::nullopt) << c.body;
    }
  }
  TextNeeds needs;
  std::string body = lines({"ab", "cde[End]"});
  ASSERT_TRUE(measureText(body, image, needs));
  EXPECT_EQ(needs.chars, 6);
  EXPECT_EQ(needs.lines, 2);
  EXPECT_EQ(needs.longestLine, 3);
  EXPECT_EQ(needs.longestAt, 2);
  // A thousand lines: more than a header can declare.
  std::string longText;
  for (int i = 0; i < 1000; ++i) longText += "a\n";
  ASSERT_TRUE(measureText(longText + "[End]", image, needs));
  TextHeader none;
  EXPECT_FALSE(tightestHeader(needs, 5, none));
}

}  // namespace
