// A name in a buffer that fits it: inline up to 255 characters, on the heap
// beyond. The one small-buffer name of the programs.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

class NameBuffer {
 public:
  NameBuffer() = default;
  // The text may point into the object itself: it is neither copied nor moved.
  NameBuffer(const NameBuffer&) = delete;
  NameBuffer& operator=(const NameBuffer&) = delete;

  // Makes room for `length` characters and a NUL; false when no memory.
  bool reserve(std::size_t length);
  char* data() { return text_; }
  const char* data() const { return text_; }

 private:
  static constexpr std::size_t kInlineSize = 256;
  char inline_[kInlineSize] = {};
  std::unique_ptr<char[]> heap_;
  char* text_ = inline_;
};

inline bool NameBuffer::reserve(std::size_t length) {
  if (length < kInlineSize) return true;
  heap_.reset(new (std::nothrow) char[length + 1]);
  text_ = heap_ ? heap_.get() : inline_;
  return heap_ != nullptr;
}
