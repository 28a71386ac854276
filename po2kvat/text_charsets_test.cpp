/*
 * Runs the charset helpers over short literals and compares whole results. The first tests call
 * helpers that need no converter. The Encoding tests open converters between UTF-8 and CP437 in
 * SetUp, then call encodeText and look at what it reports in several ways: the bytes, the return
 * value, work_.failed and the findings told. A case that leaves one of these out would miss a
 * disagreement between them.
 */
#include "text_charsets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "translation_work_fixture.h"

namespace {

TEST(TextPlaces, CountLinesAndCharactersNotBytes) {
  struct Case {
    const char* text;
    std::size_t offset;
    int line;
    int column;
  };
  // Offsets count bytes from 0, places from 1: in "ab\ncd" byte 4 is the "d", the second character
  // after the line feed, so 2, 2. "\xA4" and "b" are separate literals because b is a hex digit
  // and would be drawn into the escape.
  const Case cases[] = {
      {"abc", 0, 1, 1},
      {"ab\ncd", 4, 2, 2},
      {"\xC3\xA4" "b", 2, 1, 2},          // "ä" is one character of two bytes
      {"x\n\xE2\x80\x99y", 5, 2, 2},      // past "’", three bytes
      {"a\n\nb", 3, 3, 1},
  };
  for (const Case& c : cases) {
    TextPlace place = placeInText(c.text, c.offset);
    EXPECT_EQ(place.line, c.line) << c.text;
    EXPECT_EQ(place.column, c.column) << c.text;
  }
}

TEST(ShownCharacters, AVisibleOneWithItsCodePointAnInvisibleOneByItsCodePoint) {
  EXPECT_EQ(shownCharacter("\xE2\x80\x99", 0x2019), "\xE2\x80\x99 (U+2019)");
  // A no-break space would look like a plain blank in a message, so the code point alone is
  // expected.
  EXPECT_EQ(shownCharacter("\xC2\xA0", 0xA0), "U+00A0");
  EXPECT_EQ(shownCharacter("\xCC\x88", 0x308), "U+0308");  // a combining diaeresis
  EXPECT_EQ(shownReplacement(" "), "a blank");
  EXPECT_EQ(shownReplacement("'"), "' (U+0027)");
  EXPECT_EQ(shownReplacement("ss"), "ss");
}

TEST(PoCharsets, UnnamedPlaceholderUtf8AndAsciiAreReadAsUtf8) {
  for (const char* charset : {"", "CHARSET", "UTF-8", "utf8", "ASCII"}) EXPECT_TRUE(poCharsetIsUtf8(charset)) << charset;
  for (const char* charset : {"ISO-8859-1", "CP437"}) EXPECT_FALSE(poCharsetIsUtf8(charset)) << charset;
}

class Encoding : public TranslationWorkFixture {
 protected:
  // A failed ASSERT here ends the test before its body runs, so no test encodes with a converter
  // that did not open.
  void SetUp() override {
    TranslationWorkFixture::SetUp();
    ASSERT_TRUE(work_.toCharset.open("UTF-8", "CP437"));
    ASSERT_TRUE(work_.fromCharset.open("CP437", "UTF-8"));
  }
};

TEST_F(Encoding, WritesWhatTheCodePageHolds) {
  std::string bytes;
  EXPECT_TRUE(encodeText(work_, 12, TextKind::translation, "Gr\xC3\xBC\xC3\x9F" "e", bytes));
  EXPECT_EQ(bytes, "Gr\x81\xE1" "e");
  EXPECT_TRUE(findings_.empty());
  EXPECT_FALSE(work_.failed);
}

TEST_F(Encoding, TellsEachCharacterWithoutAPlaceWhereItStands) {
  std::string bytes;
  EXPECT_FALSE(encodeText(work_, 12, TextKind::translation, "ab\n\xE2\x80\x9Cx\xE2\x80\x9D", bytes));
  EXPECT_EQ(bytes, "ab\n?x?");
  EXPECT_TRUE(work_.failed);
  ASSERT_EQ(findings_.size(), 2u);
  EXPECT_EQ(findings_[0].number, 12);
  EXPECT_EQ(findings_[0].severity, Severity::error);
  EXPECT_NE(findings_[0].message.find("de.po: text 0012: line 2, column 1: \xE2\x80\x9C (U+201C) has no character in CP437"),
            std::string::npos)
      << findings_[0].message;
  EXPECT_NE(findings_[1].message.find("line 2, column 3"), std::string::npos) << findings_[1].message;
}

TEST_F(Encoding, AnOriginalWithoutAPlaceIsToBeTranslated) {
  std::string bytes;
  // CP437 has no euro sign. The PO file's writer cannot edit the original, so the message has to
  // offer translating it as the way out.
  EXPECT_FALSE(encodeText(work_, 5, TextKind::original, "\xE2\x82\xAC", bytes));
  ASSERT_EQ(findings_.size(), 1u);
  EXPECT_NE(findings_[0].message.find("column 1 of the untranslated original"), std::string::npos)
      << findings_[0].message;
  EXPECT_NE(findings_[0].message.find("translate the text"), std::string::npos) << findings_[0].message;
}

TEST_F(Encoding, TransliteratesWithAWarningWhenAsked) {
  options_.transliterate = true;
  std::string bytes;
  EXPECT_TRUE(encodeText(work_, 12, TextKind::translation, "a\xE2\x80\x99" "b", bytes));
  EXPECT_EQ(bytes, "a'b");
  EXPECT_FALSE(work_.failed);
  ASSERT_EQ(findings_.size(), 1u);
  EXPECT_EQ(findings_[0].severity, Severity::warning);
  EXPECT_NE(findings_[0].message.find("written as ' (U+0027)"), std::string::npos) << findings_[0].message;
}

}  // namespace
