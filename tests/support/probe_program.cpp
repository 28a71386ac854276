// A program for the tests of runTool: tells what it was started with.
//
// Usage: probe_program STATUS NAME [ARGUMENT...]
// Writes to standard output, each field followed by a NUL byte (a byte that
// no text mode translates): every argument after NAME, the working folder,
// the value of the environment variable NAME or "(unset)", and "eof" when
// standard input is at its end at once. Ends with the exit status STATUS.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

void field(const std::string& text) { std::fwrite(text.c_str(), 1, text.size() + 1, stdout); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  for (int i = 3; i < argc; ++i) field(argv[i]);
  std::error_code error;
  field(std::filesystem::current_path(error).string());
  const char* value = std::getenv(argv[2]);
  field(value != nullptr ? value : "(unset)");
  field(std::fgetc(stdin) == EOF ? "eof" : "data");
  if (std::fflush(stdout) != 0) return 3;
  return std::atoi(argv[1]);
}
