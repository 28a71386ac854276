// A name as the host knows it (see resolveDosName), held in a buffer that fits.
#pragma once

#include "platform/name_buffer.h"

class ResolvedName {
 public:
  // Resolves `name`; valid() is false when no memory could be had for it.
  explicit ResolvedName(const char* name);
  bool valid() const { return valid_; }
  const char* get() const { return valid_ ? text_.data() : nullptr; }

 private:
  NameBuffer text_;
  bool valid_ = false;
};
