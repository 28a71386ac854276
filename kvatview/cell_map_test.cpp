/*
 * Checks the table for a box-drawing byte, control bytes, a plain letter and a charset that cannot
 * be opened.
 */
#include "cell_map.h"

#include <gtest/gtest.h>

namespace {

TEST(CellMap, DrawsTheCodePageAsADosScreen) {
  CellMap cells;
  ASSERT_TRUE(cells.open("CP437"));
  EXPECT_EQ(cells.cell(0xc4), "─");
  EXPECT_EQ(cells.cell(0x09), "␉");
  EXPECT_EQ(cells.cell(0x00), "␀");
  EXPECT_EQ(cells.cell('A'), "A");
  CellMap unknown;
  EXPECT_FALSE(unknown.open("NO-SUCH-CHARSET"));
}

}  // namespace
