/*
 * Matches text headers against the loaded records and marks the texts found. The marks live in a
 * bit set beside the records, and the other methods see both through expected().
 */
#include "core/reference_table.h"

ReferenceRecord ReferenceTable::expected(int position) const {
  ReferenceRecord wanted = record(position);
  // A found text reads as number 0, so a repeated header 5 compares 0 with 5 and differs.
  if (found_.test(static_cast<std::size_t>(position))) wanted.textNumber = 0;
  return wanted;
}

HeaderVerdict ReferenceTable::check(const TextHeader& header) const {
  if (!holds(header.textNumber)) return HeaderVerdict::outOfRange;
  ReferenceRecord wanted = expected(header.textNumber);
  bool same = wanted.textNumber == header.textNumber && wanted.maxChars == header.maxChars &&
              wanted.maxLineLength == header.maxLineLength && wanted.maxLines == header.maxLines;
  return same ? HeaderVerdict::matches : HeaderVerdict::differs;
}

HeaderVerdict ReferenceTable::take(const TextHeader& header) {
  HeaderVerdict verdict = check(header);
  // Only a match sets the mark; a refused header leaves its text required.
  if (verdict == HeaderVerdict::matches) found_.set(static_cast<std::size_t>(header.textNumber));
  return verdict;
}

std::optional<int> ReferenceTable::firstMissing() const {
  for (int position = 0; position < kReferenceCapacity; ++position) {
    if (expected(position).textNumber != 0) return position;
  }
  return std::nullopt;
}
