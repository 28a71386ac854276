#include "platform/line_feed_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Scan = bool (*)(const char*, std::size_t, std::uint64_t*);

// The marks of `bytes` (a multiple of 64) byte by byte, and whether one is
// a NUL.
bool markByteByByte(const std::string& bytes, std::vector<std::uint64_t>& marks) {
  marks.assign(bytes.size() / 64, 0);
  bool nul = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') marks[i / 64] |= std::uint64_t{1} << (i % 64);
    nul = nul || bytes[i] == '\0';
  }
  return nul;
}

void expectLikeByteByByte(Scan scan, const std::string& bytes) {
  std::vector<std::uint64_t> expected;
  bool expectedNul = markByteByByte(bytes, expected);
  // One word more than the bytes need, to see that no mark goes past them.
  std::vector<std::uint64_t> marks(expected.size() + 1, 0x5555);
  EXPECT_EQ(scan(bytes.data(), expected.size(), marks.data()), expectedNul);
  EXPECT_EQ(marks.back(), 0x5555u);
  marks.pop_back();
  EXPECT_EQ(marks, expected);
}

class LineFeedScan : public testing::TestWithParam<Scan> {};

TEST_P(LineFeedScan, MarksALineFeedAtEveryPlaceOfAWord) {
  for (std::size_t place = 0; place < 128; ++place) {
    // Bytes that differ from a LF in one bit only, and bytes above 127.
    std::string bytes(128, '\x0b');
    for (std::size_t i = 0; i < bytes.size(); i += 3) bytes[i] = '\x8a';
    bytes[place] = '\n';
    SCOPED_TRACE(place);
    expectLikeByteByByte(GetParam(), bytes);
  }
}

TEST_P(LineFeedScan, TellsANulAtAnyPlace) {
  expectLikeByteByByte(GetParam(), std::string(64, 'a'));
  for (std::size_t place : {0, 17, 63, 64, 127}) {
    std::string bytes(128, '\n');
    bytes[place] = '\0';
    SCOPED_TRACE(place);
    expectLikeByteByByte(GetParam(), bytes);
  }
}

TEST_P(LineFeedScan, MarksRandomBytesLikeTheByteByByteScan) {
  std::mt19937 random(20261223);
  for (int round = 0; round < 50; ++round) {
    std::string bytes(64 * (1 + random() % 20), '\0');
    // Rich in LFs, CRs and NULs, and in bytes of every value.
    for (char& byte : bytes) {
      unsigned pick = random() % 8;
      byte = pick == 0 ? '\n' : pick == 1 ? '\r' : static_cast<char>(random() % 256);
    }
    SCOPED_TRACE(round);
    expectLikeByteByByte(GetParam(), bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Scans, LineFeedScan, testing::Values(markLineFeeds, markLineFeedsPortable),
                         [](const testing::TestParamInfo<Scan>& param) {
                           return param.param == markLineFeeds ? std::string("HostScan") : std::string("PortableScan");
                         });

}  // namespace
