// Line ends of a block of bytes found many bytes at a time, with the vector
// instructions of the processor where it has them.
#pragma once

#include <cstddef>
#include <cstdint>

// Marks the LFs of the 64 * `words` bytes at `bytes`: bit i of marks[w] is
// set when byte 64 w + i is a LF, every other bit is clear. Returns whether
// any of the bytes is a NUL.
bool markLineFeeds(const char* bytes, std::size_t words, std::uint64_t* marks);

// The same in plain C++, for every processor; markLineFeeds is this one
// where the processor has no vector instructions of its own here.
bool markLineFeedsPortable(const char* bytes, std::size_t words, std::uint64_t* marks);
