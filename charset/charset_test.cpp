/*
 * Checks the conversions between code pages and UTF-8, the UTF-8 decoder and the helpers that
 * name, quote and recognise text. Most tests run a table of cases, with the input or a label
 * printed on failure to tell which case broke. Outputs are often filled with junk before the call,
 * so that a function that leaves them alone is caught. The converters and transliteration rely on
 * the host, so these tests also pin what it must offer.
 */
#include "charset/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The string holds all 256 byte values, NUL included, so the calls go by size and not by a
// terminator. Two converters are needed, since each works in one direction. The trip back fails if
// two bytes decode to one character or a byte has none.
TEST(Charset, EveryByteOfTheDosCodePagesIsACharacterAndComesBack) {
  for (const char* codePage : {"CP437", "CP850", "CP852", "CP866"}) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
    CharsetConverter decoder;
    CharsetConverter encoder;
    ASSERT_TRUE(decoder.open(codePage, "UTF-8")) << codePage;
    ASSERT_TRUE(encoder.open("UTF-8", codePage)) << codePage;
    std::string text;
    std::string back;
    std::size_t failedAt = 0;
    ASSERT_TRUE(decoder.convert(all.data(), all.size(), text, failedAt)) << codePage << " at " << failedAt;
    ASSERT_TRUE(encoder.convert(text.data(), text.size(), back, failedAt)) << codePage << " at " << failedAt;
    EXPECT_EQ(back, all) << codePage;
  }
}

TEST(Charset, ConvertsExactlyOrTellsWhereItCannot) {
  struct Case {
    const char* from;
    const char* to;
    std::string input;
    bool converts;
    std::string output;  // all of it, or what came before the failure
    std::size_t failedAt;
  };
  const Case cases[] = {
      {"CP437", "UTF-8", "Gr\x81\xE1" "e", true, "Gr\xC3\xBC\xC3\x9F" "e", 0},
      {"CP850", "UTF-8", "\x9E", true, "\xC3\x97", 0},
      {"UTF-8", "CP437", "M\xC3\xBCnze", true, "M\x81" "nze", 0},
      {"UTF-8", "CP437", "5 \xE2\x82\xAC!", false, "5 ", 2},  // no euro sign in CP437
      {"UTF-8", "CP866", "\xD0\x96", true, "\x86", 0},
      {"CP1252", "UTF-8", "a\x81", false, "a", 1},  // 0x81 has no character
      {"UTF-8", "CP437", "ab\xC3", false, "ab", 2},  // cut short
      {"UTF-8", "CP437", "", true, "", 0},
  };
  for (const Case& c : cases) {
    CharsetConverter converter;
    ASSERT_TRUE(converter.open(c.from, c.to));
    // The old content must be gone even when a conversion fails: for "5 ", the euro sign and "!",
    // `out` is left as "5 " and the offset is 2, where the three-byte sequence begins. The offset
    // is compared only for failures.
    std::string out = "old";
    std::size_t failedAt = 99;
    EXPECT_EQ(converter.convert(c.input.data(), c.input.size(), out, failedAt), c.converts) << c.input;
    EXPECT_EQ(out, c.output) << c.input;
    if (!c.converts) {
      EXPECT_EQ(failedAt, c.failedAt) << c.input;
    }
  }
}

TEST(Charset, AnUnknownCharsetDoesNotOpen) {
  CharsetConverter converter;
  EXPECT_FALSE(converter.open("NO-SUCH-CODE-PAGE", "UTF-8"));
  // Names are matched without regard to case.
  EXPECT_TRUE(converter.open("cp437", "utf-8"));
}

// Each refused case must report a length of 1, whatever its lead byte announces, so that a caller
// can resume at the next byte. After 0xC3 followed by "(", that keeps the "(" from being
// swallowed.
TEST(Charset, DecodesUtf8AndRefusesWhatIsNot) {
  struct Case {
    std::string bytes;
    std::int32_t codePoint;
    std::size_t length;
  };
  const Case cases[] = {
      {"A", 'A', 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xC0\x80", -1, 1},              // overlong
      {"\xE0\x80\xAF", -1, 1},          // overlong
      {"\xED\xA0\x80", -1, 1},          // a surrogate
      {"\xF4\x90\x80\x80", -1, 1},      // beyond U+10FFFF
      {"\xE2\x82", -1, 1},              // cut short
      {"\x80", -1, 1},                  // a continuation byte first
      {"\xC3(", -1, 1},
  };
  for (const Case& c : cases) {
    std::size_t length = 0;
    EXPECT_EQ(decodeUtf8(c.bytes.data(), c.bytes.size(), length), c.codePoint) << c.bytes;
    EXPECT_EQ(length, c.length) << c.bytes;
  }
  std::size_t failedAt = 0;
  EXPECT_TRUE(validUtf8("a\xC3\xA9", 3, failedAt));
  // "a" and "b" take one byte each and U+00E9 takes two, so the stray 0xFF stands at offset 4.
  EXPECT_FALSE(validUtf8("ab\xC3\xA9\xFF", 5, failedAt));
  EXPECT_EQ(failedAt, 4u);
}

TEST(Charset, NamesCodePointsAndCharsets) {
  EXPECT_STREQ(codePointName(0xE9).text, "U+00E9");
  EXPECT_STREQ(codePointName(0x20AC).text, "U+20AC");
  EXPECT_STREQ(codePointName(0x1F600).text, "U+1F600");
  // Case, '-' and '_' do not count in a comparison, but every digit does: CP4370 is not CP437 with
  // something ignorable after it.
  EXPECT_TRUE(sameCharsetName("utf8", "UTF-8"));
  EXPECT_TRUE(sameCharsetName("Cp_437", "CP437"));
  EXPECT_FALSE(sameCharsetName("CP437", "CP4370"));
  EXPECT_FALSE(sameCharsetName("UTF-8", "UTF-16"));
}

TEST(Charset, QuotesOutsideTextWithoutItsControlsOrWhatIsNoUtf8) {
  struct QuoteCase {
    const char* what;
    std::string text;
    std::size_t limit;
    std::string quoted;
  };
  // The C0 case gives its size, 13, because the text contains a NUL. In the C1 case U+00A0 stays,
  // being the first character past the range. With a limit of 4, "ab" and a three-byte euro sign
  // would make 5 bytes, so the quote ends after "ab"; three replaced bytes still fit a limit of 3.
  const QuoteCase cases[] = {
      {"letters and blanks stay", "Gr\xC3\xBC\xC3\x9F dich", 100, "Gr\xC3\xBC\xC3\x9F dich"},
      {"C0 controls and DEL", std::string("a\nb\rc\x1B[2Jd\x7F\0e", 13), 100, "a?b?c?[2Jd??e"},
      {"C1 controls, as UTF-8", "a\xC2\x80" "b\xC2\x9B" "2Jc\xC2\x9F\xC2\xA0", 100, "a?b?2Jc?\xC2\xA0"},
      {"bytes that are no UTF-8, each", "m\xFCll \xE2\x82", 100, "m?ll ??"},
      {"the limit keeps characters whole", "ab\xE2\x82\xAC", 4, "ab"},
      {"a replaced byte counts one", "\x01\x02\x03x", 3, "???"},
  };
  for (const QuoteCase& c : cases) EXPECT_EQ(quotedText(c.text, c.limit), c.quoted) << c.what;
}

TEST(Charset, OffersIconvsCloseCharacters) {
  struct Case {
    const char* charset;
    const char* character;
    const char* replacement;  // "": none
  };
  const Case cases[] = {
      {"CP437", "\xE2\x80\x99", "'"},       // U+2019
      {"CP437", "\xE2\x80\xAF", " "},       // U+202F
      {"CP437", "\xE2\x82\xAC", "EUR"},     // U+20AC
      {"CP437", "\xE2\x98\xBA", ""},        // U+263A: nothing close
      {"NO-SUCH-CHARSET", "\xE2\x80\x99", ""},
  };
  for (const Case& c : cases) {
    // A failed call must empty `out` as well as return false: the last two cases expect "" in
    // place of the old text.
    std::string out = "left over";
    EXPECT_EQ(transliterate(c.charset, c.character, out), *c.replacement != '\0') << c.character;
    EXPECT_EQ(out, c.replacement) << c.character;
  }
}

// In UTF-8 the final letter is the pair 0xC3 0xBC, in Latin-1 the single byte 0xFC, which no UTF-8
// sequence can hold. Pure ASCII gives false because it is no evidence for either.
TEST(Charset, TellsUtf8UnderAnotherName) {
  const std::string utf8 = "Hauptmen\xC3\xBC";
  const std::string latin1 = "Hauptmen\xFC";
  EXPECT_TRUE(nonAsciiIsUtf8(utf8.data(), utf8.size()));
  EXPECT_FALSE(nonAsciiIsUtf8(latin1.data(), latin1.size()));
  EXPECT_FALSE(nonAsciiIsUtf8("ASCII", 5));  // nothing tells
  EXPECT_TRUE(singleByteCharset("ISO-8859-1"));
  EXPECT_TRUE(singleByteCharset("CP866"));
  EXPECT_FALSE(singleByteCharset("UTF-8"));
  EXPECT_FALSE(singleByteCharset("EUC-JP"));
  EXPECT_EQ(charsetNameFault("CP437"), CharsetNameFault::none);
  EXPECT_EQ(charsetNameFault(""), CharsetNameFault::empty);
  EXPECT_EQ(charsetNameFault("CP437//TRANSLIT"), CharsetNameFault::suffix);
  EXPECT_EQ(charsetNameFault("CP437//IGNORE"), CharsetNameFault::suffix);
}

}  // namespace
