// DOS name resolution and the names derived from a source name, on names
// against a small scratch tree: no overrun of a buffer of the promised size,
// and a resolved name that differs from its input in ASCII letter case only.
//
// Input: the name (up to its first NUL byte).
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "compiler/compiled_file.h"
#include "compiler/error_log.h"
#include "compiler/reference_table.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos_name.h"

namespace {

constexpr std::size_t kMaxName = 1024;

void makeFile(const char* name) {
  fuzz_support::writeWholeFile(name, reinterpret_cast<const std::uint8_t*>("x"), 1);
}

void makeFolder(const char* name) {
  if (::mkdir(name, 0755) != 0) fuzz_support::fail("cannot make the scratch tree");
}

// Folders and files whose names differ in letter case only, a name with a
// byte above 127, names at the length limit of a folder entry, and links.
void makeTree() {
  fuzz_support::ScratchVisit visit;
  makeFile("DEMO.TXT");
  makeFile("demo.ref");
  makeFile("Mixed");
  makeFile("MIXED");
  makeFile("mIxEd");
  makeFile("\xC4hnlich.TXT");
  makeFolder("Sub");
  makeFolder("sub.dir");
  makeFolder("Sub/Deep");
  makeFile("Sub/Deep/Inner.Txt");
  makeFile("Sub/NAME.CXT");
  makeFile(std::string(255, 'L').c_str());
  makeFile((std::string(254, 'l') + "X").c_str());
  if (::symlink("Sub", "Link") != 0 || ::symlink("nowhere", "Dangling") != 0) fuzz_support::fail("cannot link");
}

bool asciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// True when `resolved` is `name` with some ASCII letters in the other case.
bool caseVariant(const char* resolved, const char* name) {
  std::size_t length = std::strlen(name);
  if (std::strlen(resolved) != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (resolved[i] == name[i]) continue;
    if (!asciiLetter(name[i]) || (resolved[i] ^ 0x20) != name[i]) return false;
  }
  return true;
}

// A buffer of exactly `size` bytes, so that one byte more is caught.
std::unique_ptr<char[]> buffer(std::size_t size) { return std::unique_ptr<char[]>(new char[size]); }

void checkResolved(const char* name) {
  std::size_t length = std::strlen(name);
  auto resolved = buffer(length + 1);
  resolveDosName(name, resolved.get());
  if (!caseVariant(resolved.get(), name)) fuzz_support::fail("resolved name is no case variant of the name");
  if (!equalIgnoringAsciiCase(resolved.get(), name)) fuzz_support::fail("equalIgnoringAsciiCase denies a case variant");
  struct stat info;
  if (::lstat(name, &info) == 0 && std::strcmp(resolved.get(), name) != 0) {
    fuzz_support::fail("an existing name was changed");
  }
}

// Checks a derived name: as long as the source name, equal to it except in
// the last three characters, which `replace` gives (nullptr: unchanged).
void checkDerived(void (*derive)(const char*, char*), const char* name, const char* replace) {
  std::size_t length = std::strlen(name);
  auto derived = buffer(length + 1);
  derive(name, derived.get());
  if (std::strlen(derived.get()) != length) fuzz_support::fail("derived name of another length");
  for (std::size_t i = 0; i < length; ++i) {
    bool replaced = length >= 3 && i >= length - 3;
    char want = replaced && replace[i - (length - 3)] != '?' ? replace[i - (length - 3)] : name[i];
    if (derived[i] != want) fuzz_support::fail("derived name differs from its rule");
  }
  checkResolved(derived.get());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  makeTree();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const void* nul = std::memchr(data, 0, size);
  std::size_t length = nul != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data) : size;
  if (length > kMaxName) return 0;
  std::string name(reinterpret_cast<const char*>(data), length);

  fuzz_support::ScratchVisit visit;
  checkResolved(name.c_str());
  checkDerived(referenceFileName, name.c_str(), "REF");
  checkDerived(errorLogName, name.c_str(), "CER");
  checkDerived(compiledFileName, name.c_str(), "C??");
  return 0;
}
