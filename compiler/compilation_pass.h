// The compilation pass: one reading of the source that checks every text and
// lays all texts into the TextImage.
#pragma once

#include <cstdint>

constexpr std::uint16_t kTextImageSize = 65000;

// The result of a pass that reported a failure: all bits set.
constexpr std::uint16_t kPassFailed = 0xFFFF;

// Compiles the source `sourceName` against its reference file into `image`
// (at least `capacity` bytes, capacity below 65535). Returns the number of
// bytes laid when the whole source was read without an error; then nothing
// was printed and the error log is gone. Otherwise returns kPassFailed after
// every failure was reported (non-fatal errors also in the error log, which
// stays on disk).
std::uint16_t compileSource(const char* sourceName, std::uint8_t* image, std::uint16_t capacity);
