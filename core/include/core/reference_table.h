// The reference table: for every text number 0..1999, whether the text is
// required and the limits its header must declare, and which required texts
// a pass has found. A value the caller owns and passes on; it prints nothing
// and opens no file (NAME.REF is read by reference_file).
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>

constexpr int kReferenceCapacity = 2000;

// The layout of a record in NAME.REF and in memory: four 16-bit integers,
// little-endian in the file.
struct ReferenceRecord {
  std::int16_t textNumber;  // nonzero: the text of this number is required
  std::int16_t maxChars;
  std::int16_t maxLineLength;
  std::int16_t maxLines;
};
static_assert(sizeof(ReferenceRecord) == 8);

// The four values of a header line [NNNN:AAA:BBB:CCC].
struct TextHeader {
  std::int16_t textNumber;
  std::int16_t maxChars;
  std::int16_t maxLineLength;
  std::int16_t maxLines;
};

// What the table says of one header.
enum class HeaderVerdict : std::uint8_t {
  matches,     // its record holds its number and its three limits, and its text was not found yet
  outOfRange,  // its number is below 0 or above 1999: the table has no record for it
  differs,     // its record (see ReferenceTable::expected) says otherwise
};

// kReferenceCapacity records, all zero at first (no text required), and the
// set of the texts found since the last forgetFound().
class ReferenceTable {
 public:
  // True when the table has a record for text `number`.
  static constexpr bool holds(int number) { return number >= 0 && number < kReferenceCapacity; }

  // The record at `position` (0..1999), as NAME.REF gave it.
  const ReferenceRecord& record(int position) const { return records_[static_cast<std::size_t>(position)]; }
  // Sets the record at `position` (0..1999).
  void setRecord(int position, const ReferenceRecord& record) {
    records_[static_cast<std::size_t>(position)] = record;
  }
  // Every record, in position order, for a reader of NAME.REF to fill.
  std::span<ReferenceRecord, kReferenceCapacity> records() { return records_; }
  std::span<const ReferenceRecord, kReferenceCapacity> records() const { return records_; }

  // What a header of the number `position` must declare now: the record,
  // whose number reads 0 once its text has been found (so that a second
  // text of that number never matches it).
  ReferenceRecord expected(int position) const;

  // Holds `header` against the record of its number; changes nothing.
  HeaderVerdict check(const TextHeader& header) const;
  // The same, and on a match the header's text counts as found.
  HeaderVerdict take(const TextHeader& header);

  // The lowest position whose record requires a text not found yet.
  std::optional<int> firstMissing() const;
  // Counts no text as found, as before the first take().
  void forgetFound() { found_.reset(); }

 private:
  std::array<ReferenceRecord, kReferenceCapacity> records_{};
  std::bitset<kReferenceCapacity> found_;
};
