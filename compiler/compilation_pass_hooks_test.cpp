// The pass as the tools run it: over bytes in memory, with a table and a
// header check of their own, seen through its hooks, and one text at a time.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "compiler/compilation_pass.h"
#include "compiler/reference_table.h"
#include "tests/support/test_support.h"

namespace {

using test_support::lines;
using test_support::referenceFor;
using test_support::ScratchFolder;

// Everything the hooks tell, one line per call.
struct Seen {
  // One list for all hooks, so the order of calls across different hooks can be compared as a
  // whole.
  std::vector<std::string> events;
  // Copies of the records. Their `line` pointers are dead once the hook returns, so read only the
  // other fields later and take the bytes from `errorLines` at the same index.
  std::vector<PassError> errors;
  std::vector<std::string> errorLines;  // the errors' lines, which live only for the call
  // The default -1 matches none of the header numbers in the sources here, so the check accepts
  // them all until a test sets this.
  int refuseNumber = -1;  // the header check refuses this number
};

// Copies by length rather than to a terminator: the line points into bytes that need not end in a
// NUL, and a NUL inside it is kept.
std::string text(const LineSeen& line) { return std::string(line.line, line.lineLength); }

// The hooks are plain function pointers, so the lambdas capture nothing and reach `seen` through
// `context`. `seen` must outlive each pass run with the result.
PassHooks watching(Seen& seen) {
  PassHooks hooks;
  hooks.context = &seen;
  // The call is noted before the answer is given, so a refused header still leaves its "check"
  // event. An accepted one is followed by a "header" event.
  hooks.checkHeader = [](void* context, const TextHeader& header, const char*, std::int64_t lineNumber) {
    auto& s = *static_cast<Seen*>(context);
    s.events.push_back("check " + std::to_string(header.textNumber) + " at " + std::to_string(lineNumber));
    return header.textNumber != s.refuseNumber;
  };
  hooks.comment = [](void* context, const LineSeen& line) {
    static_cast<Seen*>(context)->events.push_back("comment " + std::to_string(line.lineNumber) + " " + text(line));
  };
  hooks.header = [](void* context, const HeaderSeen& opened) {
    const TextHeader& h = opened.header;
    // The numbers after "=" are the parsed fields in the order
    // number/maxChars/maxLineLength/maxLines: "[0001:010:005:002]" gives 1/10/5/2.
    static_cast<Seen*>(context)->events.push_back(
        "header " + std::to_string(opened.line.lineNumber) + " " + text(opened.line) + " = " +
        std::to_string(h.textNumber) + "/" + std::to_string(h.maxChars) + "/" + std::to_string(h.maxLineLength) +
        "/" + std::to_string(h.maxLines));
  };
  // Notes both the raw line and, in parentheses, the length counted against the limits. "Hello"
  // with two trailing blanks and "World[End]" both show (5).
  hooks.bodyLine = [](void* context, const BodyLineSeen& line) {
    static_cast<Seen*>(context)->events.push_back("body " + std::to_string(line.textNumber) + "." +
                                                  std::to_string(line.textLine) + " " + text(line.line) + " (" +
                                                  std::to_string(line.contentLength) + ")");
  };
  // The bytes are written begin..end with the end exclusive; a closing NUL sits at `end` and is
  // not part of the range.
  hooks.text = [](void* context, const TextSeen& t) {
    const char* how = t.how == TextEnd::closed ? "closed" : t.how == TextEnd::open ? "open" : "abandoned";
    static_cast<Seen*>(context)->events.push_back(
        "text " + std::to_string(t.header.textNumber) + " from line " + std::to_string(t.headerLine) + " bytes " +
        std::to_string(t.begin) + ".." + std::to_string(t.end) + " chars " + std::to_string(t.chars) + " lines " +
        std::to_string(t.lines) + " " + how);
  };
  hooks.error = [](void* context, const PassError& error) {
    auto& s = *static_cast<Seen*>(context);
    s.errors.push_back(error);
    // A record may come without a line, and building a string from a null pointer is not allowed,
    // so that case becomes an empty string. The bytes are copied now because they live only for
    // this call.
    s.errorLines.push_back(error.line == nullptr ? std::string() : std::string(error.line, error.lineLength));
    s.events.push_back("error at " + std::to_string(error.lineNumber));
  };
  return hooks;
}

class PassHooksTest : public testing::Test {
 protected:
  // The source compiled from memory under `hooks`, against `table`, with no
  // reference file and no log.
  std::uint16_t compileInMemory(const std::string& source, const PassHooks& hooks) {
    PassOptions options;
    options.loadReference = false;
    options.writeErrorLog = false;
    options.table = &table_;
    // The options only point at the source, the table and the hooks. A temporary passed as `hooks`
    // works because it lives until the end of the caller's full expression, after the pass has
    // returned.
    options.sourceBytes = source.data();
    options.sourceSize = source.size();
    options.hooks = &hooks;
    // The name is used for messages here; the test does not create such a file in the folder.
    return compileSource(folder_.file("NAME.TXT").c_str(), image_.data(), kTextImageSize, options);
  }

  ScratchFolder folder_;
  ReferenceTable table_;
  // Exactly as large as the capacity passed to the pass; the two must change together, or the pass
  // could write past the end.
  std::vector<std::uint8_t> image_ = std::vector<std::uint8_t>(kTextImageSize);
};

TEST_F(PassHooksTest, AnInMemorySourceCompilesAsItsFileDoesAgainstTheTableGiven) {
  // The bytes in memory are the source; the file of that name is only its
  // reference file's name.
  folder_.write("NAME.REF", test_support::kExampleReference);
  // `loadReference` keeps its default of true, so this pass loads NAME.REF into `table_` before it
  // holds the headers against it.
  PassOptions options;
  options.writeErrorLog = false;
  options.table = &table_;
  options.sourceBytes = test_support::kExampleSource.data();
  options.sourceSize = test_support::kExampleSource.size();
  std::uint16_t laid = compileSource(folder_.file("NAME.TXT").c_str(), image_.data(), kTextImageSize, options);
  ASSERT_EQ(laid, 18);
  // The expected compiled file has two bytes ahead of the image, which are skipped for the
  // comparison.
  EXPECT_EQ(std::string(image_.begin(), image_.begin() + laid), test_support::kExampleCompiled.substr(2));
  EXPECT_EQ(table_.firstMissing(), std::nullopt);
  // Neither a NAME.TXT nor a NAME.CER has appeared: the source came from memory and the log was
  // turned off.
  EXPECT_EQ(folder_.entries(), std::set<std::string>{"NAME.REF"});

  // A source longer than one block of the reader, led by a byte-order mark.
  std::string source = lines({"[0001:010:005:002]", "Hello", "World[End]"});
  // A 70000-byte comment and then 100000 blank lines put the text far into the bytes, so lines
  // must be carried correctly over the reader's block limits.
  std::string comment(70000, 'c');
  source = "\xEF\xBB\xBF" + comment + "\n" + std::string(100000, '\n') + source;
  // The table is used for a second pass. Its records stay loaded from the first, which is why
  // `loadReference` can be false below, but what the first pass marked as found has to be cleared.
  table_.forgetFound();
  options.sourceBytes = source.data();
  options.sourceSize = source.size();
  options.loadReference = false;
  laid = compileSource("NAME.TXT", image_.data(), kTextImageSize, options);
  // The length 12 is given explicitly so that the closing NUL belongs to the expected string: 5 +
  // 1 + 5 characters and the NUL.
  EXPECT_EQ(std::string(image_.begin(), image_.begin() + laid), std::string("Hello\nWorld\0", 12));
}

TEST_F(PassHooksTest, TheHooksSeeCommentsHeadersBodyLinesAndTextsInTheirOrder) {
  Seen seen;
  std::string source = lines({"; greeting", "[0001:010:005:002] first", "Hello  ", "World[End]", "",
                              "[0003:003:003:002]", "Bye", "[End]"});
  ASSERT_EQ(compileInMemory(source, watching(seen)), 18);
  // Text 1 fills bytes 0 to 10 with its NUL at 11, and text 3 begins at 13, so one byte lies
  // between them. Text 3 counts 4 characters and 2 lines because the line feed after "Bye" is laid
  // and begins the line that holds only "[End]". Its NUL at 17 makes the 18 bytes returned.
  EXPECT_EQ(seen.events, (std::vector<std::string>{
                             "comment 1 ; greeting",
                             "check 1 at 2",
                             "header 2 [0001:010:005:002] first = 1/10/5/2",
                             "body 1.1 Hello   (5)",
                             "body 1.2 World[End] (5)",
                             "text 1 from line 2 bytes 0..11 chars 11 lines 2 closed",
                             "comment 5 ",
                             "check 3 at 6",
                             "header 6 [0003:003:003:002] = 3/3/3/2",
                             "body 3.1 Bye (3)",
                             "body 3.2 [End] (0)",
                             "text 3 from line 6 bytes 13..17 chars 4 lines 2 closed",
                         }));
}

TEST_F(PassHooksTest, AHeaderCheckThatRefusesEndsThePassAtOnce) {
  Seen seen;
  // Number 2 passes the numbering rule after 1, so the failure can come only from the check.
  seen.refuseNumber = 2;
  std::string source = lines({"[0001:010:005:002]", "a[End]", "[0002:010:005:002]", "b[End]", "; never read"});
  EXPECT_EQ(compileInMemory(source, watching(seen)), kPassFailed);
  // Fatal, because back() on an empty vector is undefined.
  ASSERT_FALSE(seen.events.empty());
  // No "header 2", body or comment event follows: the refusal stops the reading before the header
  // opens a text, and the lines after it are not seen.
  EXPECT_EQ(seen.events.back(), "check 2 at 3");
}

// One source with the single error it must raise. The fields from `kind` to `limit` mirror
// PassError; `line` is the expected source line, empty where the record carries none.
struct ErrorCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  std::string source;
  PassErrorKind kind;
  std::int64_t lineNumber;
  std::int16_t textNumber;
  int textLine;
  long measured;
  long limit;
  std::string line;
};

// Found by the test library through argument-dependent lookup; without it a failing case would be
// printed as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class PassErrorRecords : public PassHooksTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(PassErrorRecords, NameTheLimitTheLineAndTheNumbers) {
  const ErrorCase& c = GetParam();
  Seen seen;
  EXPECT_EQ(compileInMemory(c.source, watching(seen)), kPassFailed);
  // Exactly one, although several sources go on after the error: the rest of an abandoned text
  // counts as comments, and no missing end mark is reported for it. Fatal, since the next line
  // indexes the vector.
  ASSERT_EQ(seen.errors.size(), 1u);
  const PassError& e = seen.errors[0];
  EXPECT_EQ(e.kind, c.kind);
  EXPECT_EQ(e.lineNumber, c.lineNumber);
  EXPECT_EQ(e.textNumber, c.textNumber);
  EXPECT_EQ(e.textLine, c.textLine);
  EXPECT_EQ(e.measured, c.measured);
  EXPECT_EQ(e.limit, c.limit);
  // Of a long line, the record holds what the reader kept; its first 200
  // characters are what a message quotes.
  EXPECT_EQ(seen.errorLines[0].substr(0, 200), c.line.substr(0, 200));
}

// In TextTooLong, "abcd", a line feed and "efg" make 8 against 5 + 2 = 7. TooManyLines is reported
// at "b", the second and last allowed line, because its line feed would begin a third. The NUL
// case passes its length, 19 + 4 = 23, since the string would otherwise end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, PassErrorRecords,
    testing::Values(
        ErrorCase{"SyntaxError", lines({"; c", "[oops"}), PassErrorKind::syntaxError, 2, 0, 0, 0, 0, "[oops"},
        ErrorCase{"IllegalTextNumber", lines({"[0005:010:010:002]", "a[End]", "[0004:010:010:002]"}),
                  PassErrorKind::illegalTextNumber, 3, 4, 0, 0, 0, "[0004:010:010:002]"},
        ErrorCase{"LineTooLong", lines({"[0012:080:040:004]", "short", std::string(45, 'x') + "  "}),
                  PassErrorKind::lineTooLong, 3, 12, 2, 45, 40, std::string(45, 'x')},
        ErrorCase{"TextTooLong", lines({"[0007:005:010:002]", "abcd", "efg[End]"}), PassErrorKind::textTooLong, 3, 7,
                  2, 8, 7, "efg[End]"},
        ErrorCase{"TooManyLines", lines({"[0007:050:010:002]", "a", "b", "c[End]"}), PassErrorKind::tooManyLines, 3,
                  7, 2, 3, 2, "b"},
        ErrorCase{"LineLongerThanAnyHeaderAllows", lines({"[0012:999:999:004]", std::string(201, 'x')}),
                  PassErrorKind::lineTooLong, 2, 12, 1, 201, 200, std::string(201, 'x')},
        ErrorCase{"ALongLineIsMeasuredWhole", lines({"[0012:999:040:004]", std::string(70000, 'x') + "   "}),
                  PassErrorKind::lineTooLong, 2, 12, 1, 70000, 40, std::string(200, 'x')},
        // A long line is measured as a short one is: without the [End] it
        // closes with, and with the bytes of one it only seems to close with.
        ErrorCase{"ALongClosingLineIsMeasuredWithoutItsEndMark",
                  lines({"[0012:999:999:004]", std::string(300, 'x') + "[End]  "}), PassErrorKind::lineTooLong, 2, 12,
                  1, 300, 200, std::string(200, 'x')},
        ErrorCase{"ALongLineThatOnlySeemsToCloseIsMeasuredWhole",
                  lines({"[0012:999:999:004]", std::string(252, 'x') + "[End" + std::string(70000, ' ') + "]"}),
                  PassErrorKind::lineTooLong, 2, 12, 1, 252 + 4 + 70000 + 1, 200, std::string(200, 'x')},
        ErrorCase{"NoEndMarkIsToldAtTheHeader", lines({"[0001:010:010:002]", "a[End]", "[0002:010:010:002]", "b"}),
                  PassErrorKind::noEndMark, 3, 2, 2, 0, 0, ""},
        ErrorCase{"NulInLine", std::string("[0001:010:010:002]\na\0b\n", 23), PassErrorKind::nulInLine, 2, 1, 1, 0, 0,
                  std::string("a\0b", 3)}),
    [](const testing::TestParamInfo<ErrorCase>& param) { return std::string(param.param.name); });

// A text checked alone: the errors carry what the whole text needs.
TEST(CompileText, ErrorsOfTheBudgetAndTheLinesCarryWhatTheWholeTextNeeds) {
  struct Case {
    std::string body;
    // Filled in the order number, maxChars, maxLineLength, maxLines.
    TextHeader limits;
    PassErrorKind kind;
    int textLine;
    long measured;
    long limit;
  };
  const Case cases[] = {
      {lines({"Hallo", std::string(45, 'W') + "[End]"}), {12, 80, 40, 4}, PassErrorKind::lineTooLong, 2, 45, 40},
      // 3 + 4 + 6 characters and 2 line feeds: 15, where 9 + 3 are allowed.
      {lines({"abc", "defg", "hijklm[End]"}), {12, 9, 10, 3}, PassErrorKind::textTooLong, 3, 15, 12},
      {lines({"a", "b", "c", "d", "[End]"}), {12, 50, 10, 3}, PassErrorKind::tooManyLines, 3, 5, 3},
  };
  for (const Case& c : cases) {
    Seen seen;
    PassHooks hooks;
    hooks.context = &seen;
    // Only the error hook is set; the others stay null and are skipped. The copied records' `line`
    // pointers are dead afterwards and are not read below.
    hooks.error = [](void* context, const PassError& error) { static_cast<Seen*>(context)->errors.push_back(error); };
    std::vector<std::uint8_t> image(kTextImageSize);
    EXPECT_EQ(compileText(c.limits, c.body.data(), c.body.size(), image.data(), kTextImageSize, hooks), kPassFailed);
    ASSERT_EQ(seen.errors.size(), 1u) << c.body;
    EXPECT_EQ(seen.errors[0].kind, c.kind) << c.body;
    // The body has no header line, so the number comes from the limits passed in.
    EXPECT_EQ(seen.errors[0].textNumber, 12) << c.body;
    EXPECT_EQ(seen.errors[0].textLine, c.textLine) << c.body;
    EXPECT_EQ(seen.errors[0].measured, c.measured) << c.body;
    EXPECT_EQ(seen.errors[0].limit, c.limit) << c.body;
  }
}

TEST(CompileText, LaysTheTextAndStopsAtItsEnd) {
  // Bytes of a byte-order mark at the start of a text are its characters.
  std::string body = lines({"\xEF\xBB\xBFHallo", "Welt[End]", "[zzz] not read"});
  std::vector<std::uint8_t> image(kTextImageSize);
  std::uint16_t laid = compileText({3, 20, 10, 2}, body.data(), body.size(), image.data(), kTextImageSize);
  // The three mark bytes, 5 for "Hallo", a line feed, 4 for "Welt" and the NUL make 14. The first
  // line thus counts 8 characters against the limit of 10.
  ASSERT_EQ(laid, 14);
  EXPECT_EQ(std::string(image.begin(), image.begin() + laid), std::string("\xEF\xBB\xBFHallo\nWelt\0", 14));
}

// The tightest header holds its text and declares its characters; one less
// of its line length or of its lines fails the text.
TEST(MeasureText, TheTightestHeaderHoldsTheTextAndNeedsItsLineLengthAndLines) {
  // The last body has 1100 characters and 5 line feeds. maxChars stops at 999, so the lines must
  // supply the remaining 106 of the 1105 needed, although the text has only 6 lines.
  const std::string bodies[] = {
      lines({"ab", "cde[End]"}),
      lines({"one line", "[End]"}),
      lines({std::string(200, 'x'), std::string(200, 'y'), std::string(200, 'z'), std::string(200, 'w'),
             std::string(200, 'v'), std::string(100, 'u') + "[End]"}),
  };
  std::vector<std::uint8_t> image(kTextImageSize);
  for (const std::string& body : bodies) {
    TextNeeds needs;
    ASSERT_TRUE(measureText(body.data(), body.size(), image.data(), needs)) << body;
    EXPECT_TRUE(needs.closed);
    TextHeader header;
    ASSERT_TRUE(tightestHeader(needs, 5, header)) << body;
    EXPECT_NE(compileText(header, body.data(), body.size(), image.data(), kTextImageSize), kPassFailed) << body;
    // `chars` includes the line feeds, one fewer than the lines, so taking them off leaves the
    // characters alone.
    int characters = needs.chars - (needs.lines - 1);
    EXPECT_EQ(header.maxChars, characters < 999 ? characters : 999) << body;
    // maxChars is not lowered, because that need not fail the text: "ab", "cde" needs 6, and even
    // 4 + 2 holds it. One line less does fail the long body, since 999 + 105 is below 1105.
    TextHeader less[] = {header, header};
    --less[0].maxLineLength;
    --less[1].maxLines;
    for (const TextHeader& tighter : less) {
      EXPECT_EQ(compileText(tighter, body.data(), body.size(), image.data(), kTextImageSize), kPassFailed) << body;
    }
  }
  TextNeeds needs;
  std::string body = lines({"ab", "cde[End]"});
  ASSERT_TRUE(measureText(body.data(), body.size(), image.data(), needs));
  // Two characters, one line feed and three characters; "[End]" is not counted.
  EXPECT_EQ(needs.chars, 6);
  EXPECT_EQ(needs.lines, 2);
  EXPECT_EQ(needs.longestLine, 3);
  EXPECT_EQ(needs.longestAt, 2);
}

}  // namespace
