/*
 * Runs the removal against real folders and checks the result, the entry's fate and the folder's
 * entry count. The name asked for is in small letters throughout, so the entries in capitals show
 * that case is ignored.
 */
#include "parameter_file.h"

#include <filesystem>
#include <iterator>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

using test_support::ScratchFolder;

struct RemovalCase {
  const char* what;
  const char* listedAs;  // the entry the folder holds; nullptr: none
  const char* content;   // the entry's bytes; nullptr: the entry is a folder
  // False for the absent entry too, as there is nothing to remain.
  bool remains;
};

TEST(RemoveOpenableFile, RemovesExactlyWhatOpensAsAFile) {
  const RemovalCase cases[] = {
      {"absent", nullptr, nullptr, false},
      {"a file with content", "par.xxx", "[0001:010:010:001]\n", false},
      {"an empty file", "par.xxx", "", false},
      {"listed in capitals", "PAR.XXX", "x", false},
      {"a folder of that name", "par.xxx", nullptr, true},
      {"a folder listed in capitals", "PAR.XXX", nullptr, true},
  };
  for (const RemovalCase& c : cases) {
    // Fresh for each case, or the entry count below would include leftovers.
    ScratchFolder folder;
    if (c.listedAs != nullptr && c.content != nullptr) folder.write(c.listedAs, c.content);
    if (c.listedAs != nullptr && c.content == nullptr) std::filesystem::create_directory(folder.file(c.listedAs));

    // A folder also gives 0, since it does not open; only the checks below tell it from a removal.
    EXPECT_EQ(removeOpenableFile(folder.file("par.xxx").c_str()), 0) << c.what;
    EXPECT_EQ(c.listedAs != nullptr && folder.exists(c.listedAs), c.remains) << c.what;
    // Nothing else appeared or went.
    auto entries = std::distance(std::filesystem::directory_iterator(folder.path()),
                                 std::filesystem::directory_iterator());
    EXPECT_EQ(entries, c.remains ? 1 : 0) << c.what;
  }
}

}  // namespace
