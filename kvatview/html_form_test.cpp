/*
 * Renders a small source read from memory and looks for the pieces of the page that carry sizes,
 * marks and links.
 */
#include "html_form.h"

#include <gtest/gtest.h>

#include <string>

#include "preview_reading.h"

namespace {

TEST(HtmlForm, SizesEachBoxInCellsAndMarksTheOverflowWhereItIs) {
  Preview preview;
  readPreviewBytes("S.TXT", "[0001:020:004:002]\na<cdefg[End]\n[0002:010:300:001]\nx[End]\n", preview);
  CellMap cells;
  ASSERT_TRUE(cells.open("CP437"));
  std::string page = renderHtml(preview, {cells, cells, "CP437", "CP437"});
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(page.find("style=\"--c:4;--r:2\""), std::string::npos);
  // Seven characters against a limit of 4: the mark starts at character 5, counted from 1.
  EXPECT_NE(page.find("a&lt;cd<mark class=\"over\" data-from=\"5\">efg</mark>"), std::string::npos) << page;
  EXPECT_NE(page.find("style=\"--c:200;--r:1\""), std::string::npos);
  EXPECT_NE(page.find("drawn at the 200 a line can hold"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"#t0001\">0001</a>"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  // The page must load nothing from outside.
  EXPECT_EQ(page.find("http"), std::string::npos);
}

}  // namespace
