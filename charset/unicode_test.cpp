#include "charset/unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Unicode, ComposesWhatACodePageHoldsComposed) {
  struct Case {
    std::string text;
    std::string composed;
  };
  const Case cases[] = {
      {"Mu\xCC\x88ller", "M\xC3\xBCller"},                // u + U+0308: ü
      {"M\xC3\xBCller", "M\xC3\xBCller"},                 // composed already
      {"A\xCC\x8A" "e\xCC\x81", "\xC3\x85\xC3\xA9"},      // Å and é
      {"plain\nASCII", "plain\nASCII"},
      {"\xCC\x88" "alone", "\xCC\x88" "alone"},           // a mark with nothing before it stays
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string out = "left over";
    ASSERT_TRUE(composeUtf8(c.text, out)) << c.text;
    EXPECT_EQ(out, c.composed) << c.text;
  }
}

}  // namespace
