#include "platform/line_feed_scan.h"

#include <emmintrin.h>

bool markLineFeeds(const char* bytes, std::size_t words, std::uint64_t* marks) {
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  __m128i nuls = zero;
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t mark = 0;
    for (int part = 0; part < 4; ++part) {
      __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 64 * w + 16 * part));
      auto found = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lineFeed)));
      mark |= static_cast<std::uint64_t>(found) << (16 * part);
      nuls = _mm_or_si128(nuls, _mm_cmpeq_epi8(chunk, zero));
    }
    marks[w] = mark;
  }
  return _mm_movemask_epi8(nuls) != 0;
}
