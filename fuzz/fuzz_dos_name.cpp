// DOS name resolution and the names derived from a source name, on names
// against a small scratch tree: no overrun of a buffer of the promised size,
// a resolved name that differs from its input in ASCII letter case only, and
// each of its components the first of these that exists: as typed, in
// capitals, another spelling of it.
//
// Input: the name as the user typed it (up to its first NUL byte). It is
// resolved as given, without a typed name, and then as kvat does: upper-cased,
// and its derived names, with the input as the typed name.
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "files/compiled_file.h"
#include "files/error_log.h"
#include "files/reference_file.h"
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
  makeFolder("sub");
  makeFile("sub/name.cxt");
  makeFile("sub/Name.Ref");
  makeFile("demo.txt");
  makeFile("Demo.ref");
  makeFile("DEMO.CER");
  makeFile(std::string(255, 'L').c_str());
  makeFile((std::string(254, 'l') + "X").c_str());
  if (::symlink("Sub", "Link") != 0 || ::symlink("nowhere", "Dangling") != 0) fuzz_support::fail("cannot link");
}

bool asciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char upperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string upperCase(std::string text) {
  for (char& c : text) c = upperCase(c);
  return text;
}

// True when `resolved` is `name` with some ASCII letters in the other case.
bool caseVariant(const std::string& resolved, const std::string& name) {
  if (resolved.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (resolved[i] == name[i]) continue;
    if (!asciiLetter(name[i]) || (resolved[i] ^ 0x20) != name[i]) return false;
  }
  return true;
}

bool exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// A buffer of exactly `size` bytes, so that one byte more is caught.
std::unique_ptr<char[]> buffer(std::size_t size) { return std::unique_ptr<char[]>(new char[size]); }

// Resolves `name`, looked up first as `typed` (the same length, letters in
// any case), and checks the result component by component.
void checkResolved(const std::string& name, const std::string& typed) {
  auto out = buffer(name.size() + 1);
  resolveDosName(name.c_str(), out.get());
  std::string resolved(out.get());
  if (!caseVariant(resolved, name)) fuzz_support::fail("resolved name is no case variant of the name");
  if (!equalIgnoringAsciiCase(resolved.c_str(), name.c_str())) {
    fuzz_support::fail("equalIgnoringAsciiCase denies a case variant");
  }
  if (exists(typed) && resolved != typed) fuzz_support::fail("an existing typed name was changed");
  for (std::size_t start = 0; start < name.size();) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string folder = resolved.substr(0, start);
    std::string got = resolved.substr(start, end - start);
    std::string asTyped = typed.substr(start, end - start);
    std::string inCapitals = upperCase(name.substr(start, end - start));
    if (exists(folder + asTyped)) {
      if (got != asTyped) fuzz_support::fail("a component that exists as typed was looked up otherwise");
    } else if (exists(folder + inCapitals)) {
      if (got != inCapitals) fuzz_support::fail("a component that exists in capitals was looked up otherwise");
    } else if (got != name.substr(start, end - start) && !exists(folder + got)) {
      fuzz_support::fail("a component was changed into one that does not exist");
    }
    start = end + 1;
  }
}

// Checks a derived name: as long as the source name, equal to it except in
// the last three characters, which `replace` gives ('?': unchanged). Its typed
// spelling is the typed name with each replacing letter in the letter case of
// the one it replaces.
void checkDerived(void (*derive)(const char*, char*), const std::string& name, const std::string& typed,
                  const char* replace) {
  std::size_t length = name.size();
  auto out = buffer(length + 1);
  derive(name.c_str(), out.get());
  std::string derived(out.get());
  if (derived.size() != length) fuzz_support::fail("derived name of another length");
  std::string derivedTyped = typed;
  for (std::size_t i = 0; i < length; ++i) {
    bool replaced = length >= 3 && i >= length - 3 && replace[i - (length - 3)] != '?';
    char want = replaced ? replace[i - (length - 3)] : name[i];
    if (derived[i] != want) fuzz_support::fail("derived name differs from its rule");
    bool lower = typed[i] >= 'a' && typed[i] <= 'z';
    if (replaced) derivedTyped[i] = lower && asciiLetter(want) ? static_cast<char>(want | 0x20) : want;
  }
  checkResolved(derived, derivedTyped);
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
  setTypedName(nullptr);
  checkResolved(name, name);
  std::string upper = upperCase(name);
  setTypedName(name.c_str());
  checkResolved(upper, name);
  checkDerived(referenceFileName, upper, name, "REF");
  checkDerived(errorLogName, upper, name, "CER");
  checkDerived(compiledFileName, upper, name, "C??");
  setTypedName(nullptr);
  return 0;
}
