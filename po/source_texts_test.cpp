/*
 * Reads small sources with readSourceTexts and checks what is kept of each text: header, comments,
 * bytes and room in the image. Each test puts GAME.TXT and GAME.REF side by side in a scratch
 * folder, since only the source's name is passed and the reference records are found from it. With
 * the reference loaded, a source lacking one of its texts is refused.
 */
#include "po/source_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::referenceFor;
using test_support::ScratchFolder;

TEST(SourceTexts, HoldEachTextWithItsHeaderLineAndTheCommentsDirectlyAbove) {
  ScratchFolder folder;
  // The blank second line makes the collector drop the first line, so only the two comments after
  // it reach text 1.
  folder.write("GAME.TXT",
               "Apart from the header below.\r\n"
               "\r\n"
               "; directly above\r\n"
               "; and this too\r\n"
               "[0001:010:005:002] a note\r\n"
               "Hello\r\n"
               "World[End]\r\n"
               "; above text 3\r\n"
               "[0003:003:003:002]\r\n"
               "Bye\r\n"
               "[End]\r\n");
  folder.write("GAME.REF", referenceFor({{1, 10, 5, 2}, {3, 3, 3, 2}}));
  SourceTexts texts;
  ASSERT_TRUE(readSourceTexts(folder.file("GAME.TXT").c_str(), ReferenceFile::loaded, texts));
  ASSERT_EQ(texts.texts.size(), 2u);
  const SourceText& first = texts.texts[0];
  EXPECT_EQ(first.header.textNumber, 1);
  EXPECT_EQ(first.headerLine, 5);
  EXPECT_EQ(first.headerLineBytes, "[0001:010:005:002] a note");
  EXPECT_EQ(first.comments, (std::vector<std::string>{"; directly above", "; and this too"}));
  EXPECT_EQ(first.bytes, "Hello\nWorld");
  EXPECT_EQ(texts.texts[1].comments, std::vector<std::string>{"; above text 3"});
  EXPECT_EQ(texts.texts[1].bytes, "Bye\n");
  EXPECT_EQ(findSourceText(texts, 3), &texts.texts[1]);
  // The search stops at text 3, the first number not below 2, and the check for an equal number
  // turns that into null.
  EXPECT_EQ(findSourceText(texts, 2), nullptr);
  // Text 1 takes 11 bytes and text 3 takes 4; one more byte for each of texts 1 to 3 makes 18.
  EXPECT_EQ(texts.imageSize, 18);  // the two texts and the empty text 2 between them
  // The records stand as NAME.REF holds them, the found ones too.
  EXPECT_EQ(texts.table.record(1).textNumber, 1);
  EXPECT_EQ(texts.table.record(3).textNumber, 3);
  EXPECT_EQ(texts.table.record(3).maxChars, 3);
}

TEST(SourceTexts, AreNotHadFromASourceKvatRefuses) {
  ScratchFolder folder;
  folder.write("GAME.TXT", "[0001:010:005:002]\nHello[End]\n");
  folder.write("GAME.REF", referenceFor({{1, 10, 5, 2}, {2, 3, 3, 2}}));
  SourceTexts texts;
  EXPECT_FALSE(readSourceTexts(folder.file("GAME.TXT").c_str(), ReferenceFile::loaded, texts));  // text 2 missing
  // Without a reference file every header is taken.
  EXPECT_TRUE(readSourceTexts(folder.file("GAME.TXT").c_str(), ReferenceFile::ignored, texts));
  // Each call starts from an empty SourceTexts, so nothing from the refused read is counted.
  EXPECT_EQ(texts.texts.size(), 1u);
  EXPECT_FALSE(folder.exists("GAME.CER"));
}

}  // namespace
