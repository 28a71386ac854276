/*
 * Exercises the reference table through its whole cycle: records are set, headers are checked or
 * taken, and firstMissing shows what is still required. Taking is the step that changes the
 * outcome of later calls, so the order of calls inside each test matters.
 */
#include "core/reference_table.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(ReferenceTable, AnEmptyTableRequiresNothingAndMatchesOnlyAnEmptyTextZero) {
  ReferenceTable table;
  EXPECT_EQ(table.firstMissing(), std::nullopt);
  EXPECT_EQ(table.check({0, 0, 0, 0}), HeaderVerdict::matches);
  // Limits count even where the record requires no text.
  EXPECT_EQ(table.check({0, 1, 0, 0}), HeaderVerdict::differs);
  EXPECT_EQ(table.check({1, 0, 0, 0}), HeaderVerdict::differs);
}

TEST(ReferenceTable, ATakenHeaderCountsItsTextFoundAndNeverMatchesAgain) {
  ReferenceTable table;
  table.setRecord(5, {5, 10, 20, 3});
  table.setRecord(7, {7, 1, 1, 1});
  // The first three headers each miss one limit by one. Numbers 4 and 6 lead to empty records,
  // whose number 0 equals neither.
  const TextHeader refused[] = {{5, 11, 20, 3}, {5, 10, 21, 3}, {5, 10, 20, 4}, {4, 0, 0, 0}, {6, 10, 20, 3}};
  for (const TextHeader& header : refused) EXPECT_EQ(table.take(header), HeaderVerdict::differs);
  EXPECT_EQ(table.firstMissing(), 5);
  EXPECT_EQ(table.check({5, 10, 20, 3}), HeaderVerdict::matches);
  EXPECT_EQ(table.firstMissing(), 5) << "check changes nothing";

  EXPECT_EQ(table.take({5, 10, 20, 3}), HeaderVerdict::matches);
  EXPECT_EQ(table.firstMissing(), 7);
  EXPECT_EQ(table.take({5, 10, 20, 3}), HeaderVerdict::differs);
  EXPECT_EQ(table.expected(5).textNumber, 0) << "a found text is expected no more";
  EXPECT_EQ(table.record(5).textNumber, 5) << "the record stays as loaded";

  table.forgetFound();
  EXPECT_EQ(table.firstMissing(), 5);
  EXPECT_EQ(table.take({5, 10, 20, 3}), HeaderVerdict::matches);
}

TEST(ReferenceTable, ARecordHoldingAnotherNumberCanNeverMatchAndStaysMissing) {
  ReferenceTable table;
  table.setRecord(2, {9, 1, 1, 1});
  // Number 2 leads to the record holding 9, and number 9 to an empty one, so neither take can mark
  // position 2.
  EXPECT_EQ(table.take({2, 1, 1, 1}), HeaderVerdict::differs);
  EXPECT_EQ(table.take({9, 1, 1, 1}), HeaderVerdict::differs);
  EXPECT_EQ(table.firstMissing(), 2);
}

TEST(ReferenceTable, NumbersOutsideTheTableAreOutOfRangeAndTouchNothing) {
  ReferenceTable table;
  // 1999 is the last position the table holds; 2000 is the first one refused.
  table.setRecord(1999, {1999, 1, 1, 1});
  for (std::int16_t number : {std::int16_t{-1}, std::int16_t{-999}, std::int16_t{2000}, std::int16_t{9999}}) {
    EXPECT_EQ(table.take({number, 0, 0, 0}), HeaderVerdict::outOfRange) << number;
  }
  EXPECT_EQ(table.firstMissing(), 1999);
  EXPECT_EQ(table.take({1999, 1, 1, 1}), HeaderVerdict::matches);
  EXPECT_EQ(table.firstMissing(), std::nullopt);
}

}  // namespace
