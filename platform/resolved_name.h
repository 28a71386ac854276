// A name as the host knows it (see resolveDosName), held in a buffer that fits.
#pragma once

#include <cstddef>
#include <memory>

class ResolvedName {
 public:
  // Resolves `name`; valid() is false when no memory could be had for it.
  explicit ResolvedName(const char* name);
  bool valid() const { return text_ != nullptr; }
  const char* get() const { return text_; }

 private:
  static constexpr std::size_t kInlineSize = 256;
  char inline_[kInlineSize];
  std::unique_ptr<char[]> heap_;
  char* text_ = nullptr;
};
