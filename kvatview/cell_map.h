// The cells of a DOS screen: what each byte of a code page draws, in
// UTF-8, for both forms of kvatview's drawing.
#pragma once

#include <array>
#include <string>
#include <string_view>

// The code page's bytes as the cells of a DOS screen, in UTF-8: each byte
// from 0x20 its character in the code page, a byte below 0x20 (the tab
// among them) and DEL their control pictures (U+2400 on).
class CellMap {
 public:
  // False when the host cannot convert from `charset`.
  bool open(const char* charset);
  std::string_view cell(unsigned char byte) const { return cells_[byte]; }
  // True for a byte the code page has no character for (drawn as U+FFFD).
  bool unmapped(unsigned char byte) const { return unmapped_[byte]; }

 private:
  std::array<std::string, 256> cells_;
  std::array<bool, 256> unmapped_{};
};

// The code pages a page is drawn in: the source's and the translation's.
struct PageCells {
  const CellMap& source;
  const CellMap& translation;
  std::string_view sourceCharset;
  std::string_view translationCharset;
};
