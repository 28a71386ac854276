/*
 * Sizes a buffer by the given name and resolves the name into it.
 */
#include "platform/resolved_name.h"

#include <cstring>

#include "platform/dos_name.h"

ResolvedName::ResolvedName(const char* name) {
  valid_ = text_.reserve(std::strlen(name));
  if (valid_) resolveDosName(name, text_.data());
}
