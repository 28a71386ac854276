/*
 * Compiles short in-memory sources against a reference file written for the case, then compares
 * the laid bytes and the log text exactly with what the case states. Both table-driven suites and
 * the block-boundary test go through one fixture helper, which writes the reference, loads it into
 * a fresh table, runs the pass into a guarded buffer and returns result, image and log together.
 * One suite holds passes that succeed, with or without warnings; the other holds passes that must
 * yield no result. The log is compared as one string, so wording, line numbers and order of
 * entries all count.
 */
#include "core/compilation_pass.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/line_reader.h"
#include "core/reference_table.h"
#include "files/reference_file.h"
#include "files/source_file.h"
#include "report/kvat_diagnostics.h"
#include "tests/support/test_support.h"

namespace {

using test_support::lines;
using test_support::Record;
using test_support::referenceFor;
using test_support::ScratchFolder;

// The result is the number of bytes laid, or nullopt when the pass fails. An empty image alone
// does not tell a failure from a source without texts, which succeeds with 0 bytes, so tests check
// the result too.
struct PassOutcome {
  std::optional<std::uint16_t> result;
  std::string image;  // the bytes laid (empty after a failed pass)
  std::string log;    // the errors as kvat's log writes them
};

// The errors of a pass in the words of kvat's log.
class LoggedFindings final : public DiagnosticSink {
 public:
  // Formats each finding at once and adds it to the text already in the log, so the string keeps
  // the order in which the findings were reported, not the order of their line numbers.
  void report(const Diagnostic& diagnostic) override {
    StringSink sink(log);
    formatDiagnostic(diagnostic, DiagnosticForm::log, sink);
  }
  std::string log;
};

// Every compile call builds its own table, sink and image; only the scratch folder is shared
// between calls of one test.
class CompilationPassTest : public testing::Test {
 protected:
  // Compiles `source` against the reference file `reference`, as kvat
  // does, into an image of `capacity` bytes.
  PassOutcome compile(const std::string& source, const std::string& reference,
                      std::uint16_t capacity = kTextImageSize) {
    // The reference must be on disk before the load below. The loader is given the path of
    // NAME.TXT, yet the records are in NAME.REF; the source itself is never written, as the pass
    // takes it from memory.
    folder_.write("NAME.REF", reference);
    ReferenceTable table;
    // One sink serves both the load and the pass, so a finding made while loading the reference
    // would also show up in the compared log.
    LoggedFindings findings;
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning
    // PassOutcome cannot do. After a failed load the pass therefore still runs, and the test is
    // already marked as failed.
    EXPECT_TRUE(loadReferenceFile(table, folder_.file("NAME.TXT").c_str(), findings));
    // The 16 extra bytes are a guard area behind the capacity. Filling everything with 0xEE makes
    // a stray write visible, even a stray NUL, which a zero-filled buffer would hide.
    std::vector<std::uint8_t> image(capacity + 16u, 0xEE);
    PassSetup setup;
    setup.sourceName = "NAME.TXT";
    // The setup holds bare pointers to the local table and sink, so both have to live until the
    // compile call below returns.
    setup.table = &table;
    setup.sink = &findings;
    // The span ends at the capacity, so the pass is told nothing of the guard bytes behind it.
    std::optional<std::uint16_t> result =
        compileSourceBytes(source, std::span<std::uint8_t>(image).first(capacity), setup);
    // Checked after failed passes as well, since the cases that overflow a small image are the
    // likeliest to write past its end.
    for (std::size_t i = capacity; i < image.size(); ++i) EXPECT_EQ(image[i], 0xEE) << "byte beyond the capacity";
    PassOutcome outcome{result, {}, findings.log};
    // Only the laid bytes are copied; the 0xEE filler behind them would otherwise break the
    // comparison with the expected image.
    if (result) outcome.image.assign(image.begin(), image.begin() + *result);
    return outcome;
  }

  ScratchFolder folder_;
};

// Images contain NUL bytes, at which a string built from a bare literal would stop. The size is
// counted by hand: "five\0\0\08\0" is 9 bytes, 4 letters, three NULs, the 8 and a last NUL. The
// escape before the 8 ends there because 8 is no octal digit.
std::string bytes(const char* text, std::size_t size) { return std::string(text, size); }

// A pass that lays its texts: the image and the warnings.
struct CleanCase {
  // Becomes part of the test's name, so it must be unique within the suite and made of letters,
  // digits and underscores only.
  const char* name;
  std::string source;
  // The records put in the reference file, with fields in header order: {1, 10, 5, 2} goes with
  // [0001:010:005:002], which is text number, characters, longest line and lines. A header that
  // disagrees with its record ends the pass.
  std::vector<Record> required;
  std::string image;
  // The empty default is an expectation too: a case that names no log fails if the pass warns of
  // something.
  std::string log = "";  // the warnings, as kvat's log writes them
  std::uint16_t capacity = kTextImageSize;
};

// Test names show the case by its name only.
void PrintTo(const CleanCase& c, std::ostream* out) { *out << c.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PassLays : public CompilationPassTest, public testing::WithParamInterface<CleanCase> {};

TEST_P(PassLays, TheTextsAndWarnsOfWhatItFound) {
  const CleanCase& c = GetParam();
  PassOutcome outcome = compile(c.source, referenceFor(c.required), c.capacity);
  // An empty optional equals no number, so a failed pass is caught here even when the expected
  // image is empty.
  EXPECT_EQ(outcome.result, c.image.size());
  EXPECT_EQ(outcome.image, c.image);
  EXPECT_EQ(outcome.log, c.log);
}

// A long line: a comment line whose 202nd character would begin a header, a
// header line with a note of 300 characters, and a closing line whose
// blanks run on long after its [End].
std::string longLines() {
  // The header look-alike with its blank is 19 characters, so 201 + 19 + (70000 - 220) gives
  // exactly 70000, more than a 16-bit length can hold. Taking the tail as a new line would open
  // text 2, for which the case has no record.
  std::string comment = std::string(201, 'c') + "[0002:010:010:002] " + std::string(70000 - 220, 'c');
  // The whole source must come down to the three bytes of "Hi" and its NUL: the note is ignored
  // and the 70000 blanks after the end mark are dropped.
  return lines({comment, "[0001:010:010:002]" + std::string(300, 'n'), "Hi[End]" + std::string(70000, ' ')});
}

const std::string kLine200(200, 'x');

// A text is laid as its lines joined by single line feeds, with trailing blanks dropped but tabs
// kept, and closed by one NUL. Skipped numbers get a lone NUL each: texts 5 and 8 leave two empty
// ones, for 6 and 7. An end mark on its own line leaves the line feed before it in the image, so
// the header kept as a body line takes 18 + 1 + 1 = 20 bytes. The last case is the exact upper
// bound: 7 letters and the NUL fill a capacity of 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, PassLays,
    testing::Values(
        CleanCase{"TheExample", test_support::kExampleSource, {{1, 10, 5, 2}, {3, 3, 3, 2}},
                  bytes("Hello\nWorld\0\0Bye\n\0", 18)},
        CleanCase{"ACrLfSourceAsAnLfOne", lines({"[0001:010:005:002]", "Hello", "World[End]"}, "\r\n"),
                  {{1, 10, 5, 2}}, bytes("Hello\nWorld\0", 12)},
        CleanCase{"FromTheFirstTextWithSkippedNumbersAsEmptyTexts",
                  lines({"[0005:005:005:001]", "five[End]", "[0008:005:005:001]", "8[End]"}),
                  {{5, 5, 5, 1}, {8, 5, 5, 1}}, bytes("five\0\0\08\0", 9)},
        CleanCase{"BlanksForLeadingZerosAndTextAfterTheHeaderIgnored",
                  lines({"[  12: 80: 40:  4] the greeting", "Hi[End]"}), {{12, 80, 40, 4}}, bytes("Hi\0", 3)},
        CleanCase{"FieldsWithTabsAndSignsAndWithoutDigitsAsZero", lines({"[\t+01:+10:\t05:  x]", "Hi[End]"}),
                  {{1, 10, 5, 0}}, bytes("Hi\0", 3)},
        CleanCase{"BodyLinesTrimmedAndAnEndOnItsOwnLineAsALineFeed",
                  lines({"[0001:020:010:003]", "  Hello   ", "a\tb\t", "[End]   "}), {{1, 20, 10, 3}},
                  bytes("  Hello\na\tb\t\n\0", 14)},
        CleanCase{"AnEndMarkInOtherLetterCaseAsText", lines({"[0001:020:010:002]", "x[END]", "[End]"}),
                  {{1, 20, 10, 2}}, bytes("x[END]\n\0", 8)},
        CleanCase{"AHeaderInsideATextThatFitsItAsABodyLineWithAWarning",
                  lines({"[0001:040:020:002]", "[0002:040:020:002]", "[End]"}), {{1, 40, 20, 2}},
                  bytes("[0002:040:020:002]\n\0", 20),
                  "\r\n NAME.TXT (2) Warning: in text 0001, a header line inside the text: is its [End] missing?"},
        CleanCase{"ALastLineWithoutLineFeedAsAnyOther", lines({"[0001:020:010:003]", "open"}) + "last[End]",
                  {{1, 20, 10, 3}}, bytes("open\nlast\0", 10)},
        CleanCase{"ALastLineEndedByControlZAsAnyOther", lines({"[0001:020:010:003]", "open"}) + "last[End]\x1a",
                  {{1, 20, 10, 3}}, bytes("open\nlast\0", 10)},
        CleanCase{"ALineOf200CharactersAsOneTextLine", lines({"[0001:999:300:003]", kLine200, kLine200 + "[End]"}),
                  {{1, 999, 300, 3}}, kLine200 + "\n" + kLine200 + '\0'},
        CleanCase{"ALineOf200CharactersWithCrLfAsOneTextLine",
                  lines({"[0001:999:300:003]", kLine200, kLine200 + "[End]"}, "\r\n"), {{1, 999, 300, 3}},
                  kLine200 + "\n" + kLine200 + '\0'},
        CleanCase{"ALongLineAsOneLine", longLines(), {{1, 10, 10, 2}}, bytes("Hi\0", 3)},
        CleanCase{"AfterAByteOrderMarkAtTheStart",
                  "\xEF\xBB\xBF" + lines({"[0001:010:005:002]", "Hello", "World[End]"}), {{1, 10, 5, 2}},
                  bytes("Hello\nWorld\0", 12)},
        CleanCase{"NothingFromASourceWithoutTexts", lines({"only", "", " comments"}), {}, ""},
        // An end line before any header opens text 0, which has no limits.
        CleanCase{"TextZeroForAnEndLineBeforeAnyHeader", lines({"[End]", "[End]"}), {}, bytes("\0", 1)},
        CleanCase{"TextsThatFillTheImageExactly", lines({"[0001:009:009:001]", "abcdefg[End]"}), {{1, 9, 9, 1}},
                  bytes("abcdefg\0", 8), "", 8}),
    [](const testing::TestParamInfo<CleanCase>& param) { return std::string(param.param.name); });

struct ErrorCase {
  const char* name;
  std::string source;
  std::vector<Record> required;
  std::string log;  // every entry after the banner
  // Small values reach the full-image errors with short sources. The message names 65000 bytes
  // whatever the capacity is.
  std::uint16_t capacity = kTextImageSize;
};

// Test names show the case by its name only.
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }


class PassErrors : public CompilationPassTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(PassErrors, AreLoggedInOrderAndFailThePass) {
  const ErrorCase& c = GetParam();
  PassOutcome outcome = compile(c.source, referenceFor(c.required), c.capacity);
  // Any single error empties the result, even when later texts compile without complaint.
  EXPECT_EQ(outcome.result, std::nullopt);
  EXPECT_EQ(outcome.log, c.log);
}

// Most errors let the pass go on, so one source can show several; a number beyond the table or a
// contradicting header stops it, and later bad lines go unlogged. After an error in a text, its
// remaining lines are skipped up to its end mark or the next header. With capacity 4, text 1 takes
// "a" and a NUL, and the gap up to text 9 needs seven NULs: two fit, and the shortage is logged
// once at the header, then once more for text 9's own NUL. With one line allowed, the line feed
// after "one" already makes too many.
INSTANTIATE_TEST_SUITE_P(
    Cases, PassErrors,
    testing::Values(
        ErrorCase{"SyntaxErrors",
                  lines({"[abc]", "[0001:010:005]", "[End] ", "[end]", "x"}),
                  {},
                  "\r\n NAME.TXT (1) Error: Syntax error in line [abc]"
                  "\r\n NAME.TXT (2) Error: Syntax error in line [0001:010:005]"
                  "\r\n NAME.TXT (3) Error: Syntax error in line [End] "
                  "\r\n NAME.TXT (4) Error: Syntax error in line [end]"},
        // A negative allowance leaves no room for a single character.
        ErrorCase{"ANegativeAllowance", lines({"[0001:-09:005:002]", "H[End]"}), {{1, -9, 5, 2}},
                  "\r\n NAME.TXT (2) Error: in text 0001, Text too long"},
        ErrorCase{"TextZeroAllowsNoCharacter", lines({"[End]", "x[End]"}), {},
                  "\r\n NAME.TXT (2) Error: in text 0000, line too long: x[End]"},
        ErrorCase{"LineNumbersDoNotWrap", std::string(40000, '\n') + "[x]\n", {},
                  "\r\n NAME.TXT (40001) Error: Syntax error in line [x]"},
        ErrorCase{"AFullImageForTheCharacterAndForTheClosingNul", lines({"[0001:009:009:001]", "abcdefgh[End]"}),
                  {{1, 9, 9, 1}},
                  "\r\n NAME.TXT (2) Error: Textfile too long (65000 byte)"
                  "\r\n NAME.TXT (2) Error: Textfile too long (65000 byte)",
                  7},
        // No closing NUL is tried after the line feed that does not fit: the
        // text is abandoned up to its [End].
        ErrorCase{"AFullImageForALineFeedOnce", lines({"[0001:009:009:002]", "abcdefg", "[End]"}), {{1, 9, 9, 2}},
                  "\r\n NAME.TXT (2) Error: Textfile too long (65000 byte)", 7},
        ErrorCase{"AFullImageForAnEmptyTextOnceAtItsHeader",
                  lines({"[0001:009:009:001]", "a[End]", "[0009:009:009:001]", "[End]"}), {{1, 9, 9, 1}, {9, 9, 9, 1}},
                  "\r\n NAME.TXT (3) Error: Textfile too long (65000 byte)"
                  "\r\n NAME.TXT (4) Error: Textfile too long (65000 byte)",
                  4},
        ErrorCase{"AShortLineIsNotJudgedByWhatALongerOneLeftBehind",
                  lines({"this comment is longer than any header line", "[a:"}),
                  {},
                  "\r\n NAME.TXT (2) Error: Syntax error in line [a:"},
        ErrorCase{"NumbersMustRise",
                  lines({"[0004:005:005:001]", "a[End]", "[0004:005:005:001]", "b[End]", "[0003:005:005:001]",
                         "[0006:005:005:001]", "c[End]"}),
                  {{4, 5, 5, 1}, {6, 5, 5, 1}},
                  // A refused header's lines are its text's, up to the next header.
                  "\r\n NAME.TXT (3) Error: illegal textnumber 4"
                  "\r\n NAME.TXT (5) Error: illegal textnumber 3"
                  "\r\n NAME.TXT (6) Warning: in text 0003, a header line inside the text: is its [End] missing?"},
        ErrorCase{"TheEndLineOfAnAbandonedTextClosesItUnsaid",
                  lines({"[0001:005:003:001]", "toolong", "[End]"}),
                  {{1, 5, 3, 1}},
                  "\r\n NAME.TXT (2) Error: in text 0001, line too long: toolong"},
        ErrorCase{"LineLengthCountsContentNotTrailingBlanksButTabsAndInnerBlanks",
                  lines({"[0001:050:003:005]", "abc   ", "abc\t", "[0002:050:003:005]", "abc [End]"}),
                  {{1, 50, 3, 5}, {2, 50, 3, 5}},
                  "\r\n NAME.TXT (3) Error: in text 0001, line too long: abc\t"
                  "\r\n NAME.TXT (4) Warning: in text 0001, a header line inside the text: is its [End] missing?"
                  "\r\n NAME.TXT (5) Error: in text 0002, line too long: abc [End]"},
        ErrorCase{"OneLineTooManyWhenTheEndStandsAlone",
                  lines({"[0001:010:010:001]", "one[End]", "[0002:010:010:001]", "one", "[End]"}),
                  {{1, 10, 10, 1}, {2, 10, 10, 1}},
                  "\r\n NAME.TXT (4) Error: in text 0002, too many lines."},
        ErrorCase{"TheBudgetIsCharactersPlusLines",
                  // 3 + 2 allowed: "ab" LF "c" fits; "ab" LF "cd" LF breaks it at the
                  // second LF, "abcd" LF "e" at the "e", "abcde" LF at the LF.
                  lines({"[0001:003:005:002]", "ab", "c[End]", "[0002:003:005:002]", "ab", "cd", "[End]",
                         "[0003:003:005:002]", "abcd", "e[End]", "[0004:003:005:002]", "abcde", "x[End]"}),
                  {{1, 3, 5, 2}, {2, 3, 5, 2}, {3, 3, 5, 2}, {4, 3, 5, 2}},
                  "\r\n NAME.TXT (6) Error: in text 0002, Text too long"
                  "\r\n NAME.TXT (10) Error: in text 0003, Text too long"
                  "\r\n NAME.TXT (12) Error: in text 0004, Text too long"},
        ErrorCase{"NoTextLineIsLongerThan200WhateverTheHeaderAllows",
                  lines({"[0001:999:300:003]", std::string(201, 'a'), "[0002:999:300:003]", std::string(201, 'b'),
                         "[End]", "[0003:999:300:003]", std::string(200, 'c') + "d[End]", "[0004:999:300:003]",
                         "ee" + std::string(70000, ' ') + "[End]"},
                        "\r\n"),
                  {{1, 999, 300, 3}, {2, 999, 300, 3}, {3, 999, 300, 3}, {4, 999, 300, 3}},
                  "\r\n NAME.TXT (2) Error: in text 0001, line too long: " + std::string(200, 'a') +
                      "\r\n NAME.TXT (3) Warning: in text 0001, a header line inside the text: is its [End] missing?"
                      "\r\n NAME.TXT (4) Error: in text 0002, line too long: " + std::string(200, 'b') +
                      "\r\n NAME.TXT (7) Error: in text 0003, line too long: " + std::string(200, 'c') +
                      "\r\n NAME.TXT (9) Error: in text 0004, line too long: ee" + std::string(198, ' ')},
        ErrorCase{"AMessageQuotesTheFirst200CharactersOfALine",
                  lines({"[" + std::string(299, 'q'), "[x]"}),
                  {},
                  "\r\n NAME.TXT (1) Error: Syntax error in line [" + std::string(199, 'q') +
                      "\r\n NAME.TXT (2) Error: Syntax error in line [x]"},
        ErrorCase{"AnOpenTextIsReportedAtItsHeaderAfterTheOtherErrors",
                  // A header inside a text that fits it is a line of it.
                  lines({"[x]", "[0001:010:010:002]", "done[End]", "[0002:040:020:003]", "open", "[0003:010:010:002]"}),
                  {{1, 10, 10, 2}, {2, 40, 20, 3}},
                  "\r\n NAME.TXT (1) Error: Syntax error in line [x]"
                  "\r\n NAME.TXT (6) Warning: in text 0002, a header line inside the text: is its [End] missing?"
                  "\r\n NAME.TXT (4) Error: in text 0002, no [End] before the end of the source"},
        ErrorCase{"TheOnlyTextLeftOpen",
                  "[0001:010:010:002]\nopen[End ]",
                  {{1, 10, 10, 2}},
                  "\r\n NAME.TXT (1) Error: in text 0001, no [End] before the end of the source"},
        ErrorCase{"AHeaderWithoutBodyAtTheEnd",
                  lines({"[0001:010:010:002]", "done[End]", "[0002:010:010:002]"}),
                  {{1, 10, 10, 2}, {2, 10, 10, 2}},
                  "\r\n NAME.TXT (3) Error: in text 0002, no [End] before the end of the source"},
        ErrorCase{"ANulByteIsNeverLaid",
                  std::string("[0001:010:010:002]\nab\0c\nd[End]\n", 31),
                  {{1, 10, 10, 2}},
                  "\r\n NAME.TXT (2) Error: NUL byte in line"},
        ErrorCase{"ANumberBeyondTheTableEndsThePass",
                  lines({"[abc]", "[2000:001:001:001]", "[def]"}),
                  {},
                  "\r\n NAME.TXT (1) Error: Syntax error in line [abc]"},
        ErrorCase{"AContradictingHeaderEndsThePassAndTheLogKeepsWhatCameBefore",
                  lines({"[x]", "[0001:005:005:001]", "abcdef[End]", "[0002:005:005:009]", "[y]"}),
                  {{1, 5, 5, 1}, {2, 5, 5, 1}},
                  "\r\n NAME.TXT (1) Error: Syntax error in line [x]"
                  "\r\n NAME.TXT (3) Error: in text 0001, line too long: abcdef[End]"},
        ErrorCase{"AContradictingHeaderBeforeAnyErrorLeavesTheBannerAlone",
                  lines({"[0001:005:005:001]", "[z]"}),
                  {},
                  ""}),
    [](const testing::TestParamInfo<ErrorCase>& param) { return std::string(param.param.name); });

TEST_F(CompilationPassTest, NulBytesAreFoundInEveryBlockOfTheReader) {
  // Lines of 70 bytes over three blocks: a NUL deep in the second block after
  // a first block without any, and one in the line that crosses from the
  // second block into the third, after the boundary.
  constexpr std::size_t kLine = 70;
  // The source has no header, so all its lines are comments, and a NUL is an error there too.
  std::string source;
  for (std::size_t i = 0; i < 3 * kReadBlockSize / kLine; ++i) source += std::string(kLine - 1, 'c') + "\n";
  std::size_t deep = kReadBlockSize + kReadBlockSize / 2;
  std::size_t crossing = 2 * kReadBlockSize + 5;
  // The NUL must not replace a line feed, which would join two lines and shift the numbers of
  // those after it.
  ASSERT_LT(crossing % kLine, kLine - 1);
  // The offset in the line is at least 5, so the line starts no later than the block boundary,
  // which lies 5 bytes before the NUL.
  ASSERT_GE(crossing % kLine, 5u);
  source[deep] = '\0';
  source[crossing] = '\0';
  PassOutcome outcome = compile(source, referenceFor({}));
  EXPECT_EQ(outcome.log, "\r\n NAME.TXT (" + std::to_string(deep / kLine + 1) + ") Error: NUL byte in line" +
                             "\r\n NAME.TXT (" + std::to_string(crossing / kLine + 1) + ") Error: NUL byte in line");
}

}  // namespace
