#include "platform/resolved_name.h"

#include <cstring>
#include <new>

#include "platform/dos_name.h"

ResolvedName::ResolvedName(const char* name) {
  std::size_t size = std::strlen(name) + 1;
  if (size <= kInlineSize) {
    text_ = inline_;
  } else {
    heap_.reset(new (std::nothrow) char[size]);
    text_ = heap_.get();
  }
  if (text_ != nullptr) resolveDosName(name, text_);
}

