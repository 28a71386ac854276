// kvatref as a writer runs it: reference files made from sources, skeletons
// listed from reference files, and the refusals, in scratch folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/host_expectations.h"
#include "tests/support/test_support.h"

namespace {

using test_support::console;
using test_support::toolLines;
using test_support::kExampleReference;
using test_support::kExampleSource;
using test_support::lines;
using test_support::referenceFile;
using test_support::RunResult;
using test_support::runTool;
using test_support::ScratchFolder;
namespace fs = std::filesystem;

// Every line begins with its line feed instead of ending with one, so the whole usage can be
// appended straight after the unknown option message and passed to toolLines() as one text.
const std::string kUsage =
    "\nusage: kvatref [--force] [--charset CP] [--source-charset ENC] FILENAME.TXT"
    "\n       kvatref --list FILENAME.REF"
    "\n       writes FILENAME.REF for the texts of FILENAME.TXT, or prints the texts"
    "\n       FILENAME.REF requires as the skeleton of a source";

// The scratch folder is handed to the run along with the arguments, so a bare name such as
// game.txt means the file the test has just written there.
RunResult kvatref(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
  return runTool(KVATREF_PROGRAM, arguments, folder.path());
}

// Serves as the check from the other side: kvat must accept the source together with the reference
// file that kvatref made from it.
RunResult kvat(const ScratchFolder& folder, const std::string& source) {
  return runTool(KVAT_PROGRAM, {source}, folder.path());
}

TEST(Kvatref, WritesTheReferenceFileTheSourceDeclares) {
  ScratchFolder folder;
  folder.write("game.txt", kExampleSource);
  RunResult run = kvatref(folder, {"game.txt"});
  EXPECT_EQ(run.status, 0);
  // Records are counted from 0 up to the highest text number, gaps included: the example's texts 1
  // and 3 need records 0 to 3, so 4.
  EXPECT_EQ(run.errors, toolLines("\nGAME.REF written: 4 records for the texts of GAME.TXT"));
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(folder.read("GAME.REF"), kExampleReference);
  // The new file gets its name in capitals although the source was typed in small letters, and no
  // working file may stay behind.
  EXPECT_EQ(folder.entries(), (std::set<std::string>{"game.txt", "GAME.REF"}));
  // This run has to come after kvatref's, since it compiles against the GAME.REF just written;
  // status 0 and the expected GAME.CXT show that the two programs agree on the file.
  EXPECT_EQ(kvat(folder, "game.txt").status, 0);
  EXPECT_EQ(folder.read("GAME.CXT"), test_support::kExampleCompiled);
}

TEST(Kvatref, ASourceWithAByteOrderMarkKeepsItsFirstText) {
  ScratchFolder folder;
  folder.write("game.txt", "\xEF\xBB\xBF[0001:010:005:002]\r\nHello[End]\r\n");
  RunResult run = kvatref(folder, {"game.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, toolLines("\nGAME.REF written: 2 records for the texts of GAME.TXT"));
  // One text numbered 1 gives two records, the one for text 0 and its own, which is the count in
  // the message above.
  EXPECT_EQ(folder.read("GAME.REF"), test_support::referenceFor({{1, 10, 5, 2}}));
  EXPECT_EQ(kvat(folder, "game.txt").status, 0);
  // The length 8 is spelled out because the content holds NUL bytes: 06 00, the five letters and a
  // closing NUL. Built from the bare literal, the string would end after its first byte.
  EXPECT_EQ(folder.read("GAME.CXT"), std::string("\x06\0Hello\0", 8));
}

// Beside other spellings of the same name, the files are the ones the user
// typed, as kvat takes them.
TEST(Kvatref, ReadsTheSourceAsItsNameWasTyped) {
  // Where letter case is ignored, the second write below would replace the first source, and there
  // would be no two files to tell apart.
  if (!host_expectations::kLetterCaseTellsFilesApart) GTEST_SKIP() << "the file system ignores letter case";
  ScratchFolder folder;
  folder.write("game.txt", kExampleSource);
  // A source of this one line is refused with a syntax error, so the run can succeed only by
  // opening the spelling that was typed.
  folder.write("Game.txt", "[abc]\n");
  RunResult run = kvatref(folder, {"game.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(folder.read("GAME.REF"), kExampleReference);
  // Now game.ref with one record stands beside GAME.REF with four. The count in the listing tells
  // which was read, since the message shows the name in capitals either way.
  folder.write("game.ref", referenceFile({{0, 1, 1, 1}}));
  RunResult list = kvatref(folder, {"--list", "game.ref"});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.output, lines({"Skeleton of GAME.REF, 1 records: each text goes before its [End].",
                                "Text 0 is never required; these are the limits it must declare",
                                "[0000:001:001:001]", "[End]"},
                               "\r\n"));
}

TEST(Kvatref, AnExistingReferenceFileIsReplacedOnlyWithForce) {
  ScratchFolder folder;
  folder.write("game.txt", kExampleSource);
  // The existing file has the small-letter spelling, while the output would be called GAME.REF:
  // the refusal must find it under the other spelling too. Its content is no reference file, so an
  // unchanged read proves that nothing was written.
  folder.write("game.ref", "the contract of a program");
  RunResult refused = kvatref(folder, {"game.txt"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors, toolLines("\n FATAL Error: GAME.REF exists; it is replaced only with --force"));
  EXPECT_EQ(folder.read("game.ref"), "the contract of a program");

  RunResult forced = kvatref(folder, {"--force", "game.txt"});
  EXPECT_EQ(forced.status, 0);
  EXPECT_EQ(folder.read("game.ref"), kExampleReference);
  // With --force the content goes into the file already there, under its own spelling. A GAME.REF
  // beside it would leave two reference files for one source.
  EXPECT_EQ(folder.entries(), (std::set<std::string>{"game.txt", "game.ref"}));
}

// Runs a table of refusals, one scratch folder per row, and holds all of them to the same outcome:
// status 1, the exact message, nothing on the standard output and a folder left as it was.
TEST(Kvatref, RefusalsAndTheirMessages) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string source;     // GAME.TXT, when not empty
    std::string reference;  // GAME.REF, when not empty
    std::string errors;     // before toolLines()
  };
  // Where a backslash separates folders, the own name in d\ab is the two characters ab, too short;
  // elsewhere the name is the four characters d\ab, long enough, so the run fails only at opening
  // it. In the row with kvat's words, Hello! has 6 characters against a width of 5, and text 0002
  // comes after 0003. That row also shows that reading goes on after an error, so one run tells
  // them all. The NUL line is built with its length, 6, because a plain literal would be cut at
  // its first byte.
  const Case cases[] = {
      {"no argument", {}, "", "", kUsage},
      {"two names", {"game.txt", "other.txt"}, "", "", kUsage},
      {"--list with --force", {"--list", "--force", "game.ref"}, "", "", kUsage},
      {"an unknown option", {"--lsit", "game.ref"}, "", "", "\n FATAL Error: unknown option --lsit" + kUsage},
      {"a name too short", {"ab"}, "", "", "\n FATAL Error: source name AB too short (3 characters at least)"},
      {"a last name too short in a folder", {"lib/x"}, "", "",
       "\n FATAL Error: source name LIB/X too short (3 characters at least)"},
      {"a last name of two in a folder", {"d/ab"}, "", "",
       "\n FATAL Error: source name D/AB too short (3 characters at least)"},
      {"a name after a backslash", {"d\\ab"}, "", "",
       host_expectations::kBackslashAndColonSeparateFolders
           ? "\n FATAL Error: source name D\\AB too short (3 characters at least)"
           : "\n FATAL Error: unable to open D\\AB: No such file or directory"},
      {"a source kvat would replace by its compiled file", {"ab.cat"}, "", "",
       "\n FATAL Error: AB.CAT would be overwritten by the compiled file kvat makes of it"},
      {"a source named like its output", {"game.ref"}, "", kExampleReference,
       "\n FATAL Error: GAME.REF would be overwritten by its own output"},
      {"no source", {"game.txt"}, "", "", "\n FATAL Error: unable to open GAME.TXT: No such file or directory"},
      {"the source's errors, in kvat's words",
       {"game.txt"},
       lines({"[abc]", "[0001:010:005:002]", "Hello!", "[0003:003:003:002]", "B", "y", "[0002:001:001:001]", "x[End]",
              "[0004:001:001:001]", std::string("\0[End]", 6)}),
       "",
       "\n GAME.TXT(1): Error: Syntax error in line [abc]"
       "\n GAME.TXT(3): Error: in text 0001, line too long: Hello!"
       "\n GAME.TXT(4): Warning: in text 0001, a header line inside the text: is its [End] missing?"
       "\n GAME.TXT(6): Error: in text 0003, too many lines."
       "\n GAME.TXT(7): Warning: in text 0003, a header line inside the text: is its [End] missing?"
       "\n GAME.TXT(7): Error: illegal textnumber 2"
       "\n GAME.TXT(10): Error: NUL byte in line"},
      {"a text left open", {"game.txt"}, lines({"[0001:010:005:002]", "Hi[End]", "[0002:010:005:002]", "Bye"}), "",
       "\n GAME.TXT(3): Error: in text 0002, no [End] before the end of the source"},
      {"a header beyond the table", {"game.txt"}, lines({"[2000:001:001:001]", "x[End]"}), "",
       "\n GAME.TXT(1): FATAL Error: text number 2000 out of range (0 to 1999)"},
      {"--list without the file", {"--list", "game.ref"}, "", "", "\n FATAL Error: unable to open GAME.REF: No such file or directory"},
      {"--list of a short file", {"--list", "game.ref"}, "", std::string("\x02\0\0\0", 4),
       "\n FATAL Error: can't read file GAME.REF"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    if (!c.source.empty()) folder.write("game.txt", c.source);
    if (!c.reference.empty()) folder.write("game.ref", c.reference);
    // Taken after the inputs are written and before the run, so the comparison below catches a
    // file created as well as one removed.
    std::set<std::string> before = folder.entries();
    RunResult run = kvatref(folder, c.arguments);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.errors, toolLines(c.errors)) << c.what;
    EXPECT_EQ(run.output, "") << c.what;
    EXPECT_EQ(folder.entries(), before) << c.what;
    // The same set of names does not prove the same content: in the row where game.ref is itself
    // the source, an overwritten file would keep its name.
    if (!c.reference.empty()) {
      EXPECT_EQ(folder.read("game.ref"), c.reference) << c.what;
    }
  }
}

// The three-character minimum holds for the file's own name, wherever its
// folder is: a shorter one is refused before any file is touched, in the
// words of each program, as a name without a folder is.
TEST(NamedRuns, AShortOwnNameAfterAnAbsoluteFolderIsRefusedByEveryProgram) {
  ScratchFolder folder;
  // The content is a valid source, so the name is the one reason left for a refusal.
  folder.write("sub/ab", kExampleSource);
  // SUBREF and SUBCER are what comes out if the last three characters of sub/ab, which include the
  // slash, are exchanged for REF or CER. Such a cut would reach a file in the folder above, so
  // both stand ready to show it.
  folder.write("SUBREF", kExampleReference);
  folder.write("SUBCER", "old log");
  std::string name = folder.file("sub/ab");
  std::string shown = name;
  // The messages show names in capitals. Changing a to z alone, by hand, keeps the expected text
  // independent of the locale and leaves other bytes of the scratch path as they are.
  for (char& c : shown) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
    std::string errors;  // kvat: the console after its "compiling:" line
  };
  const Case cases[] = {
      {KVAT_PROGRAM, {name}, "\n FATAL Error: source name " + shown + " too short (3 characters at least)"},
      {KVATREF_PROGRAM, {"--force", name}, "\n FATAL Error: source name " + shown + " too short (3 characters at least)"},
      {KVATREF_PROGRAM, {"--list", name}, "\n FATAL Error: source name " + shown + " too short (3 characters at least)"},
      {UNKVAT_PROGRAM, {name}, "\n FATAL Error: file name " + shown + " too short (3 characters at least)"},
  };
  std::set<std::string> before = folder.entries();
  for (const Case& c : cases) {
    RunResult run = runTool(c.program, c.arguments, folder.path());
    EXPECT_EQ(run.status, 1) << c.program;
    // kvat reports on the standard output, the others on the error output. One side is made a
    // std::string so that the comparison is of characters; two plain pointers would compare
    // addresses.
    std::string said = c.program == std::string(KVAT_PROGRAM) ? run.output : run.errors;
    // Searches instead of comparing whole, because kvat's output has its "compiling:" line before
    // the message.
    EXPECT_NE(said.find(c.program == std::string(KVAT_PROGRAM) ? console(c.errors) : toolLines(c.errors)),
              std::string::npos) << c.program << said;
    EXPECT_EQ(folder.entries(), before) << c.program;
    EXPECT_EQ(folder.read("SUBCER"), "old log") << c.program;
  }
}

// A reference file that no source (or no text 0) meets still shows its
// skeleton, then fails: the skeleton's reference file would accept more.
TEST(Kvatref, ListsTheSkeletonAWriterStartsFrom) {
  struct Case {
    const char* what;
    std::vector<test_support::Record> records;
    int status;
    std::string skeleton;  // after the first comment line
    std::string message;   // before toolLines()
  };
  // A record counts for the text whose number is its position. A record of zeros asks for no text
  // and adds nothing to the skeleton, so the first row lists 0001 and 0003. Number 9 at position 2
  // can never be matched, and a limit of 1000 does not fit the three digits a header has for it.
  const Case cases[] = {
      {"texts a source can hold", {{0, 0, 0, 0}, {1, 60, 30, 3}, {0, 0, 0, 0}, {3, 5, 5, 2}}, 0,
       lines({"[0001:060:030:003]", "[End]", "[0003:005:005:002]", "[End]"}, "\r\n"), ""},
      {"a record under another number", {{0, 0, 0, 0}, {1, 60, 30, 3}, {9, 1, 1, 1}, {3, 5, 5, 2}}, 1,
       lines({"[0001:060:030:003]", "[End]", "Record 2 holds text number 9 (limits 1, 1, 1): no header can match it",
              "[0003:005:005:002]", "[End]"},
             "\r\n"),
       "\n FATAL Error: GAME.REF can compile no source (record 2)"},
      {"record 0 with limits no header declares", {{0, 1000, 0, 0}, {1, 60, 30, 3}}, 1,
       lines({"Record 0 requires no text with limits 1000, 0, 0, which no header can declare", "[0001:060:030:003]",
              "[End]"},
             "\r\n"),
       "\n FATAL Error: GAME.REF refuses every text 0 (record 0)"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    folder.write("game.ref", referenceFile(c.records));
    RunResult run = kvatref(folder, {"--list", "game.ref"});
    EXPECT_EQ(run.status, c.status) << c.what;
    // The count takes in record 0 and the empty records, so the first row announces 4 records for
    // a skeleton of two texts.
    EXPECT_EQ(run.output, "Skeleton of GAME.REF, " + std::to_string(c.records.size()) +
                              " records: each text goes before its [End].\r\n" + c.skeleton)
        << c.what;
    EXPECT_EQ(run.errors, toolLines(c.message)) << c.what;
    EXPECT_EQ(folder.entries(), (std::set<std::string>{"game.ref"})) << c.what;
  }
}

TEST(Kvatref, TheExamplesGoThrough) {
  ScratchFolder folder;
  for (const char* name : {"demo.txt", "demo.ref", "errors.txt"}) {
    fs::copy_file(fs::path(EXAMPLES_FOLDER) / name, folder.path() / name);
  }
  // Read now, because the file is removed further down and its content is still needed for the
  // second comparison.
  const std::string demoReference = folder.read("demo.ref");
  // The skeleton of the example's reference file, made a source, gives it back.
  RunResult list = kvatref(folder, {"--list", "demo.ref"});
  // Stops here on failure, since the rest of the test turns this output into a source.
  ASSERT_EQ(list.status, 0);
  // The listing is used unedited: its introductory line has to pass as a comment, and each [End]
  // directly after a header as an empty text.
  folder.write("skeleton.txt", list.output);
  RunResult skeleton = kvatref(folder, {"skeleton.txt"});
  EXPECT_EQ(skeleton.status, 0);
  EXPECT_EQ(folder.read("SKELETON.REF"), demoReference);
  // So does the source.
  fs::remove(folder.path() / "demo.ref");
  // Possible without --force only because demo.ref was removed just before; the result is then a
  // new file, named in capitals.
  EXPECT_EQ(kvatref(folder, {"demo.txt"}).status, 0);
  EXPECT_EQ(folder.read("DEMO.REF"), demoReference);
  RunResult errors = kvatref(folder, {"errors.txt"});
  EXPECT_EQ(errors.status, 1);
  // A source with errors leaves no partial reference file, and kvatref makes no CER file for it
  // either.
  EXPECT_FALSE(folder.exists("ERRORS.REF"));
  EXPECT_FALSE(folder.exists("ERRORS.CER"));
}

}  // namespace
