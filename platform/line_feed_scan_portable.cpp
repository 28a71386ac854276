/*
 * Answers the line feed scan by passing it on to the portable loop.
 */
#include "platform/line_feed_scan.h"

bool markLineFeeds(const char* bytes, std::size_t words, std::uint64_t* marks) {
  return markLineFeedsPortable(bytes, words, marks);
}
