// kvat with --charset and --source-charset: a source in UTF-8 compiles to
// the bytes of the same source in the code page, and what the code page
// cannot hold is told at its line and column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::console;
using test_support::kConsoleBanner;
using test_support::referenceFor;
using test_support::RunResult;
using test_support::runTool;
using test_support::ScratchFolder;

// Runs kvat on small sources written for each case and compares exit status, messages and compiled
// bytes with exact expectations. Sources and their .ref files are written to a scratch folder, the
// tool runs there through this wrapper, and the results are read back under upper-case names such
// as SRC.CXT. The first test and the limits test cover sources that compile; the rest cover
// sources or options that must be refused with status 1. Places are given twice, as a column in
// characters and a byteColumn in bytes, both counted from 1.
RunResult kvat(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
  return runTool(KVAT_PROGRAM, arguments, folder.path());
}

// One text of `characters` characters on one line, the limits exactly its
// own, after a comment that is no UTF-8 and no text of the code page.
std::string sourceOf(const std::string& text, int characters) {
  // The header takes three digits, so 21 becomes "021". A count of four or more digits must not be
  // passed: the subtraction is unsigned and would wrap.
  std::string limits = std::to_string(characters);
  limits.insert(0, 3 - limits.size(), '0');
  return "; \xFF\xFE comments are bytes\n[0001:" + limits + ":" + limits + ":001]\n" + text + "[End]\n";
}

// Each case is compiled from both encodings, and the two outputs must match byte for byte.
TEST(SourceCharset, AUtf8SourceCompilesToTheBytesOfTheSameSourceInTheCodePage) {
  struct Case {
    const char* codePage;
    std::string utf8;
    std::string inCodePage;
    int characters;
  };
  // Literals are split before letters such as e, b and d because a hex escape swallows every hex
  // digit that follows. The last number is the length of the code page form in bytes: the first
  // case has 21 there but 34 bytes in UTF-8.
  const Case cases[] = {
      {"CP437", "Gr\xC3\xB6\xC3\x9F" "e: \xC3\x9C" "berm\xC3\xA4\xC3\x9Fig \xE2\x95\x91\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97",
       "Gr\x94\xE1" "e: \x9A" "berm\x84\xE1ig \xBA\xC9\xCD\xBB", 21},
      {"CP850", "Gr\xC3\xB6\xC3\x9F" "e: \xC3\x98re \xC3\xA3 \xC3\xBF", "Gr\x94\xE1" "e: \x9Dre \xC6 \x98", 14},
      {"CP852", "\xC5\x81\xC3\xB3" "d\xC5\xBA \xC5\x91 \xC5\xB1 \xC4\x8C", "\x9D\xA2" "d\xAB \x8B \xFB \xAC", 10},
      {"CP866", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80 \xE2\x96\x92",
       "\x8F\xE0\xA8\xA2\xA5\xE2, \xAC\xA8\xE0 \xB1", 13},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    folder.write("utf.txt", sourceOf(c.utf8, c.characters));
    folder.write("utf.ref", referenceFor({{1, static_cast<std::int16_t>(c.characters),
                                           static_cast<std::int16_t>(c.characters), 1}}));
    folder.write("page.txt", sourceOf(c.inCodePage, c.characters));
    // Both sources carry the same header, so one reference serves both.
    folder.write("page.ref", folder.read("utf.ref"));
    RunResult fromUtf8 = kvat(folder, {"--charset", c.codePage, "--source-charset", "UTF-8", "utf.txt"});
    EXPECT_EQ(fromUtf8.status, 0) << c.codePage << fromUtf8.output;
    // The option is spelled with "=" here and as two arguments above, so both forms are exercised.
    RunResult fromPage = kvat(folder, {"--charset=" + std::string(c.codePage), "page.txt"});
    EXPECT_EQ(fromPage.status, 0) << c.codePage << fromPage.output;
    ASSERT_TRUE(folder.exists("UTF.CXT")) << c.codePage;
    EXPECT_EQ(folder.read("UTF.CXT"), folder.read("PAGE.CXT")) << c.codePage;
    // Equality alone would also hold if both outputs were wrong in the same way, so the expected
    // bytes are looked for too.
    EXPECT_NE(folder.read("UTF.CXT").find(c.inCodePage), std::string::npos) << c.codePage;
  }
}

TEST(SourceCharset, WhatTheCodePageCannotHoldIsToldAtItsLineAndColumn) {
  struct Case {
    const char* what;
    std::string line;
    std::string gnu;   // the finding in the gnu form, after "src.txt:"
    std::string json;  // the place and code in the json form
  };
  // A composable pair is reported as one character at its base: e with U+030C becomes U+011B at
  // column 3. In the next case the accent after U+00E9 stays alone and is reported itself, at
  // column 2, byte 3. The NUL case passes its length of 4, since a plain literal would end at the
  // NUL.
  const Case cases[] = {
      {"a character outside the code page", "5 \xE2\x82\xAC!",
       "3:3: error: \"\xE2\x82\xAC\" (U+20AC) is not in code page CP437",
       R"("line":3,"column":3,"byteColumn":3,"severity":"error","code":"not-in-code-page")"},
      {"after characters of two bytes", "\xC3\xA4\xC3\xB6\xE2\x82\xAC",
       "3:3: error: \"\xE2\x82\xAC\" (U+20AC) is not in code page CP437",
       R"("line":3,"column":3,"byteColumn":5,"severity":"error","code":"not-in-code-page")"},
      {"decomposed, and still outside", "ab" "e\xCC\x8C",
       "3:3: error: \"\xC4\x9B\" (U+011B) is not in code page CP437",
       R"("line":3,"column":3,"byteColumn":3,"severity":"error","code":"not-in-code-page")"},
      {"a mark with nothing to compose with", "\xC3\xA9\xCC\x81",
       "3:2: error: U+0301 is not in code page CP437",
       R"("line":3,"column":2,"byteColumn":3,"severity":"error","code":"not-in-code-page")"},
      {"a NUL after a character of two bytes", std::string("\xC3\xA4\0x", 4),
       "3:2: error: a NUL byte, which no text can hold",
       R"("line":3,"column":2,"byteColumn":3,"severity":"error","code":"nul-byte")"},
      {"invalid UTF-8", "x\xC3\xA4y\xC3(",
       "3:4: error: a byte sequence that is not UTF-8",
       R"("line":3,"column":4,"byteColumn":5,"severity":"error","code":"invalid-utf-8")"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    folder.write("src.txt", "[0001:020:020:002]\nfirst line\n" + c.line + "[End]\n");
    folder.write("src.ref", referenceFor({{1, 20, 20, 2}}));
    // No --charset is given, so the CP437 in the expected messages is the default page.
    RunResult gnu = kvat(folder, {"--source-charset=UTF-8", "--diagnostics=gnu", "src.txt"});
    EXPECT_EQ(gnu.status, 1) << c.what;
    // The whole error stream is compared, so a second finding for the same character would fail
    // the test.
    EXPECT_EQ(gnu.errors, "src.txt:" + c.gnu + "\nsrc.txt: 1 error; SRC.CXT not written\n") << c.what;
    RunResult json = kvat(folder, {"--source-charset=UTF-8", "--diagnostics=json", "src.txt"});
    EXPECT_NE(json.errors.find(c.json), std::string::npos) << c.what << json.errors;
    EXPECT_FALSE(folder.exists("SRC.CXT")) << c.what;
  }
}

TEST(SourceCharset, TheConsoleAndTheLogNameTheCharacterAndTheCodePage) {
  ScratchFolder folder;
  folder.write("src.txt", "[0001:020:020:001]\nPreis: 5 \xE2\x82\xAC[End]\n");
  folder.write("src.ref", referenceFor({{1, 20, 20, 1}}));
  RunResult run = kvat(folder, {"--charset", "CP850", "--source-charset", "UTF-8", "src.txt"});
  EXPECT_EQ(run.status, 1);
  // "Preis: 5 " fills nine columns, so the euro sign is at column 10. The log line checked below
  // differs in spacing and has no colon after the line number.
  const std::string finding = "SRC.TXT(2): Error: in text 0001, column 10: \"\xE2\x82\xAC\" (U+20AC) is not in code page CP850";
  EXPECT_EQ(run.output, console(kConsoleBanner + "\ncompiling: SRC.TXT\n " + finding));
  EXPECT_NE(folder.read("SRC.CER").find("SRC.TXT (2) Error: in text 0001, column 10: \"\xE2\x82\xAC\" (U+20AC) is not in code page CP850"),
            std::string::npos);
}

TEST(SourceCharset, LimitsCountTheCharactersTheProgramShows) {
  // 16 characters, 21 bytes in UTF-8; decomposed, 17 code points.
  const std::string composed = "Gr\xC3\xB6\xC3\x9F" "e: \xC3\x9C" "berm\xC3\xA4\xC3\x9Fig";
  const std::string decomposed = "Gro\xCC\x88\xC3\x9F" "e: \xC3\x9C" "berm\xC3\xA4\xC3\x9Fig";
  // o followed by U+0308 composes to one character, so both spellings fit the limit of 16 exactly.
  for (const std::string& text : {composed, decomposed}) {
    ScratchFolder folder;
    // The source opens with a UTF-8 byte order mark, which must neither disturb the header nor
    // reach the output.
    folder.write("src.txt", "\xEF\xBB\xBF[0001:016:016:001]\n" + text + "[End]\n");
    folder.write("src.ref", referenceFor({{1, 16, 16, 1}}));
    RunResult run = kvat(folder, {"--charset", "CP850", "--source-charset", "UTF-8", "src.txt"});
    EXPECT_EQ(run.status, 0) << run.output;
    // The first two bytes are 17 in little-endian order, equal to the 16 characters plus the
    // closing NUL. The explicit length of 19 keeps the embedded NULs in the comparison.
    EXPECT_EQ(folder.read("SRC.CXT"), std::string("\x11\0Gr\x94\xE1" "e: \x9A" "berm\x84\xE1ig\0", 19));
    // Read as bytes, the same source breaks the limit.
    RunResult bytes = kvat(folder, {"--charset", "CP850", "src.txt"});
    EXPECT_EQ(bytes.status, 1);
  }
}

TEST(SourceCharset, ALongLineIsMeasuredInCharacters) {
  // 300 characters in 600 bytes.
  std::string line;
  for (int i = 0; i < 300; ++i) line += "\xC3\xA4";
  ScratchFolder folder;
  folder.write("src.txt", "[0001:020:020:001]\n" + line + "[End]\n");
  folder.write("src.ref", referenceFor({{1, 20, 20, 1}}));
  RunResult run = kvat(folder, {"--source-charset", "UTF-8", "--diagnostics=json", "src.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find(R"("line":2,"column":21,"byteColumn":41,"severity":"error","code":"line-too-long",)"
                            R"("message":"line 1 of text 0001 has 300 characters, at most 20")"),
            std::string::npos)
      << run.errors;
}

// The four characters stay within the line limit of 10, so only the text's budget is broken. The x
// is the first character past the reported bound of 3: column 4, and byte 1 + 3 * 2 = 7.
TEST(SourceCharset, ABrokenBudgetIsToldAtItsCharacter) {
  ScratchFolder folder;
  folder.write("src.txt", "[0001:002:010:001]\n\xC3\xA4\xC3\xB6\xC3\xBCx[End]\n");
  folder.write("src.ref", referenceFor({{1, 2, 10, 1}}));
  RunResult run = kvat(folder, {"--source-charset", "UTF-8", "--diagnostics=json", "src.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find(R"("line":2,"column":4,"byteColumn":7,"severity":"error","code":"text-too-long",)"
                            R"("message":"text 0001 has 4 characters with its line feeds, at most 3")"),
            std::string::npos)
      << run.errors;
}

TEST(SourceCharset, AWrongCharsetIsACommandLineError) {
  struct Case {
    std::vector<std::string> options;
    std::string words;
  };
  // The last case names a real code page, yet it is refused as a source charset; such a source is
  // compiled by leaving that option out.
  const Case cases[] = {
      {{"--charset", "NO-SUCH-PAGE"}, "--charset NO-SUCH-PAGE: no code page of that name is known here"},
      {{"--charset", "UTF-8"}, "--charset UTF-8: not a code page of one byte a character"},
      {{"--source-charset", "CP850"}, "--source-charset CP850: the source is UTF-8 or in the code page itself"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    // No src.ref is written, because the run is expected to end at its options.
    folder.write("src.txt", "[0001:020:020:001]\nx[End]\n");
    std::vector<std::string> arguments = c.options;
    arguments.push_back("src.txt");
    RunResult run = kvat(folder, arguments);
    EXPECT_EQ(run.status, 1) << c.words;
    // The usage text must follow the message directly, which marks this as a command line error
    // rather than a finding in the source.
    EXPECT_NE(run.output.find(console("\n FATAL Error: " + c.words + "\n\nusage: kvat FILENAME.TXT")), std::string::npos)
        << run.output;
    EXPECT_FALSE(folder.exists("SRC.CXT"));
  }
}

}  // namespace
