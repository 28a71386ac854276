// A name derived from the source name, in a buffer that fits it.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

class NameBuffer {
 public:
  // Makes room for `length` characters and a NUL; false when no memory.
  bool reserve(std::size_t length);
  char* data() { return text_; }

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
