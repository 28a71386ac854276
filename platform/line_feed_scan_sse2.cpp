#include "platform/line_feed_scan.h"

#include <emmintrin.h>

bool markLineFeeds(const char* bytes, std::size_t words, std::uint64_t* marks) {
  const __m128i lineFeed = _mm_set1_epi8('\n');
  // The smallest value of each byte lane: 0 in some lane tells a NUL, at the
  // cost of one instruction for every 16 bytes.
  __m128i smallest = _mm_set1_epi8(-1);
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t mark = 0;
    for (int part = 0; part < 4; ++part) {
      __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 64 * w + 16 * part));
      auto found = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lineFeed)));
      mark |= static_cast<std::uint64_t>(found) << (16 * part);
      smallest = _mm_min_epu8(smallest, chunk);
    }
    marks[w] = mark;
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi8(smallest, _mm_setzero_si128())) != 0;
}
