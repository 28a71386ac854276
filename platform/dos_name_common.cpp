#include "platform/dos_name.h"

#include <cstring>

namespace {

const char* typedName = nullptr;

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

char upperCase(char c) { return isLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// `c` in the letter case of `model` where both are ASCII letters.
char inCaseOf(char c, char model) {
  if (isLower(model) && isUpper(c)) return static_cast<char>(c - 'A' + 'a');
  if (isUpper(model) && isLower(c)) return static_cast<char>(c - 'a' + 'A');
  return c;
}

// True when `name` is the typed name with letters in other case and some of
// its last three characters replaced.
bool madeFromTypedName(const char* name, std::size_t length) {
  if (typedName == nullptr || std::strlen(typedName) != length) return false;
  std::size_t kept = length >= 3 ? length - 3 : 0;
  for (std::size_t i = 0; i < kept; ++i) {
    if (upperCase(name[i]) != upperCase(typedName[i])) return false;
  }
  return true;
}

}  // namespace

void setTypedName(const char* typed) { typedName = typed; }

bool equalIgnoringAsciiCase(const char* left, const char* right) {
  for (;; ++left, ++right) {
    char a = upperCase(*left);
    char b = upperCase(*right);
    if (a != b) return false;
    if (a == '\0') return true;
  }
}

void typedSpelling(const char* name, char* out) {
  std::size_t length = std::strlen(name);
  if (!madeFromTypedName(name, length)) {
    std::memcpy(out, name, length + 1);
    return;
  }
  for (std::size_t i = 0; i < length; ++i) out[i] = inCaseOf(name[i], typedName[i]);
  out[length] = '\0';
}
