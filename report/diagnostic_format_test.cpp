/*
 * Pins down text that other programs parse: the escaping of JSON strings, the closing summary of
 * the gnu style and the option values that select a style. Each test calls one free function with
 * fixed input and compares the whole result, so a changed space, plural or line end fails. No sink
 * is built and no run is started, so the tests share no state and their order does not matter.
 */
#include "report/run_diagnostics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One U+FFFD (EF BF BD) is expected for each rejected byte, not for each bad sequence: the
// surrogate ED A0 80 gives three.
TEST(JsonString, KeepsUtf8AndEscapesAndReplacesEveryByteThatIsNotUtf8) {
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"a \"quote\" and a \\", "\"a \\\"quote\\\" and a \\\\\""},
      {"tab\tline\ncr\r\x01", "\"tab\\tline\\ncr\\r\\u0001\""},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
      // A Latin-1 byte, a lone continuation byte, a sequence cut short at
      // the end.
      {"caf\xE9", "\"caf\xEF\xBF\xBD\""},
      {"\x80x", "\"\xEF\xBF\xBDx\""},
      {"\xE2\x82", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      // An overlong form, a surrogate, a code point past U+10FFFF.
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    std::string out;
    appendJsonString(c.text, out);
    EXPECT_EQ(out, c.json) << c.text;
  }
}

TEST(GnuSummary, CountsErrorsAndWarningsInWords) {
  EXPECT_EQ(gnuSummary("game.txt", 3, 1, "GAME.CXT", false), "game.txt: 3 errors, 1 warning; GAME.CXT not written\n");
  EXPECT_EQ(gnuSummary("game.txt", 1, 0, "GAME.CXT", false), "game.txt: 1 error; GAME.CXT not written\n");
  EXPECT_EQ(gnuSummary("game.txt", 0, 2, "GAME.CXT", true), "game.txt: 2 warnings; GAME.CXT written\n");
  EXPECT_EQ(gnuSummary("game.txt", 0, 0, "GAME.CXT", true), "game.txt: no errors; GAME.CXT written\n");
}

// Matching is exact: a value in another case, or an empty one, does not fall back to a style.
TEST(DiagnosticStyle, IsNamedByItsOptionValue) {
  EXPECT_EQ(diagnosticStyleNamed("console"), DiagnosticStyle::console);
  EXPECT_EQ(diagnosticStyleNamed("gnu"), DiagnosticStyle::gnu);
  EXPECT_EQ(diagnosticStyleNamed("json"), DiagnosticStyle::json);
  EXPECT_EQ(diagnosticStyleNamed("GNU"), std::nullopt);
  EXPECT_EQ(diagnosticStyleNamed(""), std::nullopt);
}

}  // namespace
