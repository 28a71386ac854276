/*
 * Runs known byte sequences through the code page and charset conversions and compares the exact
 * bytes that come out. CodePage is tested for round trips, for composing before it converts, and
 * for the place and kind of the first fault. TextConverter and the free functions are tested
 * directly, without it. The tests share no state: each opens its own converter, and the
 * table-driven ones open a new one per case, so cases can be added or reordered freely.
 */
#include "platform/text_conversion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextConversion, EveryByteOfTheDosCodePagesComesBackThroughUtf8) {
  for (const char* name : {"CP437", "CP850", "CP852", "CP866"}) {
    CodePage codePage;
    ASSERT_EQ(codePage.open(name), CodePageOpening::opened) << name;
    std::string all;
    // Starts at 1, so NUL is not covered. The counter is an int because an 8-bit one would wrap
    // before reaching 256.
    for (int byte = 1; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
    std::string text;
    std::string back;
    ConversionFailure failure;
    ASSERT_TRUE(codePage.toUtf8(all, text, failure)) << name << " at " << failure.offset;
    ASSERT_TRUE(codePage.fromUtf8(text, back, failure)) << name << " at " << failure.offset;
    EXPECT_EQ(back, all) << name;
  }
}

TEST(TextConversion, ComposesAndTellsTheFirstFaultWithItsPlace) {
  struct Case {
    const char* what;
    const char* codePage;
    std::string text;
    std::string converted;  // all of it, or what comes before the fault
    ConversionFault fault;
    std::size_t offset;
    std::int32_t codePoint;
  };
  // Offsets count bytes of the UTF-8 input, not of the output: in "invalid UTF-8" the first letter
  // takes two bytes and "b" one, so the fault is at 3 after only two output bytes. A decomposed
  // character is reported in composed form at its base letter: "e" with U+030C gives 0x011B at 2.
  // Literals are split before letters such as "e" because a hex escape would take them as further
  // digits.
  const Case cases[] = {
      {"composed", "CP850", "Gr\xC3\xB6\xC3\x9F" "e", "Gr\x94\xE1" "e", ConversionFault::none, 0, -1},
      {"decomposed, then composed", "CP437", "Mu\xCC\x88" "nze", "M\x81" "nze", ConversionFault::none, 0, -1},
      {"Cyrillic", "CP866", "\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C", "\x86\xA8\xA7\xAD\xEC", ConversionFault::none, 0,
       -1},
      {"Central European", "CP852", "\xC5\x91\xC5\xB1", "\x8B\xFB", ConversionFault::none, 0, -1},
      {"no euro sign in CP437", "CP437", "5 \xE2\x82\xAC!", "5 ", ConversionFault::notInCodePage, 2, 0x20AC},
      {"decomposed, still not there", "CP437", "ab" "e\xCC\x8C" "x", "ab", ConversionFault::notInCodePage, 2, 0x011B},
      {"a mark alone", "CP850", "a \xCC\x88", "a ", ConversionFault::notInCodePage, 2, 0x0308},
      {"invalid UTF-8", "CP850", "\xC3\xA4" "b\xFF" "c", "\x84" "b", ConversionFault::invalidUtf8, 3, -1},
      {"cut short at the end", "CP850", "ab\xC3", "ab", ConversionFault::invalidUtf8, 2, -1},
      {"the earlier fault first", "CP437", "\xE2\x82\xAC\xFF", "", ConversionFault::notInCodePage, 0, 0x20AC},
      {"empty", "CP437", "", "", ConversionFault::none, 0, -1},
  };
  for (const Case& c : cases) {
    CodePage codePage;
    ASSERT_EQ(codePage.open(c.codePage), CodePageOpening::opened);
    // The marker shows that fromUtf8 appends to what is there; outputBefore counts only the bytes
    // it added.
    std::string out = "<";
    ConversionFailure failure;
    EXPECT_EQ(codePage.fromUtf8(c.text, out, failure), c.fault == ConversionFault::none) << c.what;
    EXPECT_EQ(out, "<" + c.converted) << c.what;
    EXPECT_EQ(failure.fault, c.fault) << c.what;
    if (c.fault != ConversionFault::none) {
      EXPECT_EQ(failure.offset, c.offset) << c.what;
      EXPECT_EQ(failure.outputBefore, c.converted.size()) << c.what;
      EXPECT_EQ(failure.codePoint, c.codePoint) << c.what;
    }
  }
}

TEST(TextConversion, OpensSingleByteCodePagesThatKeepAscii) {
  CodePage codePage;
  EXPECT_EQ(codePage.open("cp1252"), CodePageOpening::opened);
  EXPECT_EQ(codePage.open("NO-SUCH-CODE-PAGE"), CodePageOpening::unknown);
  // CP1252 was open until the failed call, so a failed open must also drop the earlier code page.
  EXPECT_FALSE(codePage.isOpen());
  EXPECT_EQ(codePage.open("UTF-8"), CodePageOpening::notSingleByte);
  ASSERT_EQ(codePage.open("CP1252"), CodePageOpening::opened);
  std::string out;
  ConversionFailure failure;
  EXPECT_TRUE(codePage.toUtf8("\x80", out, failure));
  EXPECT_EQ(out, "\xE2\x82\xAC");
}

TEST(TextConversion, ConvertsBetweenCharsetsExactly) {
  struct Case {
    const char* from;
    const char* to;
    std::string input;
    bool converts;
    std::string output;
    std::size_t failedAt;
  };
  const Case cases[] = {
      {"CP437", "UTF-8", "Gr\x81\xE1" "e", true, "Gr\xC3\xBC\xC3\x9F" "e", 0},
      {"UTF-8", "CP437", "M\xC3\xBCnze", true, "M\x81" "nze", 0},
      {"UTF-8", "CP437", "5 \xE2\x82\xAC!", false, "5 ", 2},
      {"UTF-8", "CP866", "\xD0\x96", true, "\x86", 0},
      {"UTF-8", "CP437", "ab\xC3", false, "ab", 2},
  };
  for (const Case& c : cases) {
    TextConverter converter;
    ASSERT_TRUE(converter.open(c.from, c.to)) << c.from << " to " << c.to;
    // Both start with values no case expects: convert must replace the old text, even on failure,
    // and set failedAt when it fails.
    std::string out = "old";
    std::size_t failedAt = 99;
    EXPECT_EQ(converter.convert(c.input, out, failedAt), c.converts) << c.input;
    EXPECT_EQ(out, c.output) << c.input;
    if (!c.converts) {
      EXPECT_EQ(failedAt, c.failedAt) << c.input;
    }
  }
  TextConverter unknown;
  EXPECT_FALSE(unknown.open("NO-SUCH-CODE-PAGE", "UTF-8"));
}

TEST(TextConversion, ComposesAndKnowsTheMarks) {
  std::string out;
  ASSERT_TRUE(composeText("A\xCC\x8A" "e\xCC\x81", out));
  EXPECT_EQ(out, "\xC3\x85\xC3\xA9");
  EXPECT_TRUE(combiningCharacter(0x0308));
  EXPECT_FALSE(combiningCharacter('a'));
  // U+00E9 carries an accent but is a letter that decomposes, so it must not count as a mark.
  EXPECT_FALSE(combiningCharacter(0x00E9));
  EXPECT_TRUE(singleByteCharset("CP850"));
  EXPECT_FALSE(singleByteCharset("UTF-8"));
  std::string utf8;
  appendUtf8Character(0x1F600, utf8);
  std::size_t length = 0;
  EXPECT_EQ(decodeUtf8Character(utf8.data(), utf8.size(), length), 0x1F600);
  EXPECT_EQ(length, 4u);
}

}  // namespace
