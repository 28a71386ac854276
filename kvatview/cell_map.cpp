/*
 * Fills a table of 256 UTF-8 cells from one code page, so that drawing a byte later is a lookup,
 * with no conversion.
 */
#include "cell_map.h"

#include "charset/charset.h"

bool CellMap::open(const char* charset) {
  CharsetConverter converter;
  if (!converter.open(charset, "UTF-8")) return false;
  for (int byte = 0; byte < 256; ++byte) {
    std::string& cell = cells_[static_cast<std::size_t>(byte)];
    if (byte < 0x20 || byte == 0x7f) {
      // The control pictures: U+2400 + n, and U+2421 for DEL.
      int picture = byte == 0x7f ? 0x2421 : 0x2400 + byte;
      // U+2400 on takes three UTF-8 bytes: the tab, 0x09, gives 0x2409 and so e2 90 89.
      cell = {static_cast<char>(0xe0 | (picture >> 12)), static_cast<char>(0x80 | ((picture >> 6) & 0x3f)),
              static_cast<char>(0x80 | (picture & 0x3f))};
      continue;
    }
    char in = static_cast<char>(byte);
    std::size_t failedAt = 0;
    if (!converter.convert(&in, 1, cell, failedAt) || cell.empty()) {
      cell = "\xef\xbf\xbd";
      unmapped_[static_cast<std::size_t>(byte)] = true;
    }
  }
  return true;
}
