// A command interpreter for the tests of scrclear, for hosts that cannot use
// a script as one: copied to the name under which it is to be found, it
// appends its label, each of its arguments and the value of KVAT_MARK, each
// followed by '|', to a record file, and ends with a chosen code.
//
// What to do comes from the file named as the program was started, with
// ".fake" added: the record file on its first line, the label on its second,
// the code on its third.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 1) return 100;
  std::ifstream orders(std::string(argv[0]) + ".fake");
  std::string recordName;
  std::string label;
  std::string code;
  if (!std::getline(orders, recordName) || !std::getline(orders, label) || !std::getline(orders, code)) return 101;

  std::string line = label + '|';
  for (int i = 1; i < argc; ++i) line += std::string(argv[i]) + '|';
  const char* mark = std::getenv("KVAT_MARK");
  line += std::string(mark != nullptr ? mark : "") + '|';
  std::FILE* record = std::fopen(recordName.c_str(), "ab");
  if (record == nullptr) return 102;
  bool written = std::fwrite(line.data(), 1, line.size(), record) == line.size();
  if (std::fclose(record) != 0 || !written) return 103;
  return std::atoi(code.c_str());
}
