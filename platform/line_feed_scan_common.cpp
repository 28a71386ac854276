#include "platform/line_feed_scan.h"

#include <cstring>

namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kLowSevenBits = kEveryByte * 0x7F;
// Gathers the high bit of byte i (in the order of significance) into bit
// 56 + i, when no other bit is set.
constexpr std::uint64_t kGather = 0x0002040810204081;

// The high bit of each byte of `word` that is 0, and no other bit.
std::uint64_t zeroBytes(std::uint64_t word) { return ~(((word & kLowSevenBits) + kLowSevenBits) | word | kLowSevenBits); }

// Eight bytes in the order of memory as the bytes of a number, first byte
// least significant.
std::uint64_t loadInOrder(const char* bytes) {
  std::uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = word << 8 | static_cast<unsigned char>(bytes[i]);
  return word;
}

}  // namespace

bool markLineFeedsPortable(const char* bytes, std::size_t words, std::uint64_t* marks) {
  std::uint64_t nuls = 0;
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t mark = 0;
    for (int part = 0; part < 8; ++part) {
      std::uint64_t word = loadInOrder(bytes + 64 * w + 8 * part);
      nuls |= zeroBytes(word);
      std::uint64_t lineFeeds = zeroBytes(word ^ (kEveryByte * '\n'));
      mark |= (lineFeeds * kGather) >> 56 << (8 * part);
    }
    marks[w] = mark;
  }
  return nuls != 0;
}
