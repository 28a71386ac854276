// kvat as a user runs it: the built program in a scratch folder, its console
// bytes, exit status and files compared byte for byte.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/host_expectations.h"
#include "tests/support/test_support.h"

namespace {

using test_support::console;
using test_support::kConsoleBanner;
using test_support::kExampleCompiled;
using test_support::kExampleReference;
using test_support::kExampleSource;
using test_support::kLogBanner;
using test_support::lines;
using test_support::Record;
using test_support::referenceFor;
using test_support::RunResult;
using test_support::runTool;
using test_support::ScratchFolder;
namespace fs = std::filesystem;



// Messages in this file start with their own line feed instead of ending in one, so they can be
// appended to this line in the order the program prints them. The name is given as the program
// shows it, in capitals.
std::string compiling(const std::string& name) { return kConsoleBanner + "\ncompiling: " + name; }

// The text length is the size of the whole .CXT file, its two leading length bytes included: an
// image of 6 bytes is announced as 8.
std::string success(const std::string& source, const std::string& compiled, unsigned textLength) {
  return compiling(source) + "\n\n\nsuccessfully compiled, writing .CXT File: " + compiled +
         "\n                              Textlength: " + std::to_string(textLength) + " bytes\n\n";
}

// Names in the arguments are relative to the scratch folder, where the program also leaves its log
// and compiled file.
RunResult kvat(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
  return runTool(KVAT_PROGRAM, arguments, folder.path());
}


TEST(KvatCommandLine, WrongArgumentCountShowsTheUsage) {
  // The closing line has no line feed after it, unlike the answer to a lone --help, so the two
  // forms of the usage cannot be confused by the comparison.
  const std::string usage = console(kConsoleBanner +
                                    "\nusage: kvat FILENAME.TXT"
                                    "\n       (Note: filename WITH extension '.TXT') "
                                    "\n       if success: FILENAME.CXT will be created..");
  // None, two, and an option beside a name: --help is an answer only when it stands alone,
  // otherwise the count of arguments decides. A fresh folder for each case keeps one run's files
  // out of the next count.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"game.txt", "game.txt"}, {"--help", "game.txt"}}) {
    ScratchFolder folder;
    folder.write("game.txt", kExampleSource);
    RunResult run = kvat(folder, arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, usage);
    // The folder still holds the source alone, so neither a log nor a compiled file was made.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
  }
}

// Asked for, the usage is plain lines on the standard output without the
// console's banner; a wrong command line gets the console's usage as before.
TEST(KvatCommandLine, HelpAndVersionAnswerWithStatusZero) {
  // The leading line feed belongs to the console form. The answer to --help begins with the same
  // text, and substr(1) below drops that line feed.
  const std::string usage =
      "\nusage: kvat FILENAME.TXT"
      "\n       (Note: filename WITH extension '.TXT') "
      "\n       if success: FILENAME.CXT will be created..";
  struct Case {
    std::string argument;
    int status;
    std::string output;
  };
  // Only the two long options as spelled are options; anything else is a
  // source name as before.
  const Case cases[] = {
      {"--help", 0,
       usage.substr(1) +
           "\n"
           "\nOptions, before the source name: --diagnostics=gnu (FILE:LINE:COLUMN: error:"
           "\nlines on the standard error, as compilers write them) or --diagnostics=json"
           "\n(JSON Lines), --diagnostics=console (the default); --display-name=PATH, the"
           "\nname those forms show for the source. --charset CP: the program's code page,"
           "\nwhich FILENAME.CXT holds (CP437, the default, CP850, CP852, CP866, CP1252, ...);"
           "\n--source-charset UTF-8: the source is written in UTF-8, and each text line is"
           "\nturned into the code page before it is measured (the default: the source is"
           "\nin the code page)."
           "\n"
           "\nFILENAME.REF, beside the source, is the reference file of the program that"
           "\nreads FILENAME.CXT: for each text number it says whether the text is required"
           "\nand the limits its header must declare. Errors go to the console and to the"
           "\nlog FILENAME.CER. The other programs: kvatref (a reference file from a source,"
           "\nor the skeleton of a source from one), unkvat (a compiled file back into its"
           "\nsource), kvat2po (a source as a PO template for translators), po2kvat (a"
           "\ntranslated PO file as a source within the texts' limits), parclear (removes"
           "\npar.xxx) and scrclear (clears the screen)."
           "\n"},
      {"-h", 1, console(compiling("-H") + "\n FATAL Error: source name -H too short (3 characters at least)")},
      {"--HELP", 1, console(compiling("--HELP") + "\n FATAL Error: unable to open --HELP")},
  };
  // "-h" has two characters and is refused as a source name before anything is opened, while
  // "--HELP" is long enough and fails at the opening. The empty folder afterwards shows that these
  // failures leave no log either.
  for (const Case& c : cases) {
    ScratchFolder folder;
    RunResult run = kvat(folder, {c.argument});
    EXPECT_EQ(run.status, c.status) << c.argument;
    EXPECT_EQ(run.output, c.output) << c.argument;
    EXPECT_TRUE(fs::is_empty(folder.path())) << c.argument;
  }
}

// The files are found under their lower-case names although the messages show capitals, and the
// new compiled file gets the capital name. The log of the earlier run goes even though its name is
// in lower case, and the source keeps its bytes.
TEST(KvatRun, CompilesLowerCaseFilesUnderUpperCaseNames) {
  ScratchFolder folder;
  folder.write("game.txt", kExampleSource);
  folder.write("game.ref", kExampleReference);
  folder.write("game.cer", "log of an earlier run");
  RunResult run = kvat(folder, {"game.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, console(success("GAME.TXT", "GAME.CXT", 20)));
  EXPECT_EQ(folder.read("GAME.CXT"), kExampleCompiled);
  EXPECT_FALSE(folder.exists("game.cer"));
  EXPECT_EQ(folder.read("game.txt"), kExampleSource);
}

// The byte E4 is a letter in some code pages, but it must come through unchanged in the messages
// and in the name of the compiled file. A conversion that followed the locale could turn it into
// another byte and so name another file.
TEST(KvatRun, OnlyTheLettersAToZAreUpperCased) {
  ScratchFolder folder;
  folder.write("g\xe4me-1.txt", kExampleSource);
  folder.write("g\xe4me-1.ref", kExampleReference);
  RunResult run = kvat(folder, {"g\xe4me-1.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, console(success("G\xe4ME-1.TXT", "G\xe4ME-1.CXT", 20)));
  EXPECT_EQ(folder.read("G\xe4ME-1.CXT"), kExampleCompiled);
}

TEST(KvatRun, AnExistingCompiledFileUnderOtherLetterCaseIsReplaced) {
  ScratchFolder folder;
  // The same texts as the example in another layout: CRLF line ends, a blank line between the
  // texts and an [End] on a line of its own. The compiled bytes must not differ for it.
  folder.write("game.txt", lines({"[0001:010:005:002]", "Hello", "World[End]", "", "[0003:003:003:002]", "Bye", "[End]"},
                                 "\r\n"));
  folder.write("game.ref", kExampleReference);
  // Much longer than the new contents, so a file that was overwritten without being cut to length
  // would show its old tail.
  folder.write("game.cxt", std::string(500, 'o'));
  RunResult run = kvat(folder, {"game.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(folder.read("game.cxt"), kExampleCompiled);
  // Source, reference and compiled file: no second GAME.CXT appeared beside game.cxt.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 3);
}

// One set of files and the name typed for the run. The test works out the names in the messages
// from the argument, because they are in capitals whatever the files are called.
struct TypedNameCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> before;  // the files and their bytes
  std::string argument;
  std::string compiled;  // the file that must hold the compiled text
};

// Files that differ from the typed names in letter case only stand beside
// them and must stay as they were.
TEST(KvatRun, FilesAreLookedUpAsTheirNamesWereTypedFirst) {
  // Where letter case is ignored, the lookalikes written below would overwrite one another and the
  // cases would lose their meaning.
  if (!host_expectations::kLetterCaseTellsFilesApart) GTEST_SKIP() << "the file system ignores letter case";
  // Opening a lookalike by mistake cannot go unnoticed. The other source has no text 3, which the
  // example reference requires, and the other reference knows text 2 but not the text 1 that both
  // sources begin with.
  const std::string otherSource = lines({"[0001:010:005:002]", "Other[End]"});
  const std::string otherReference = referenceFor({{2, 10, 5, 2}});
  const std::vector<std::pair<std::string, std::string>> lookalikes = {
      {"game.txt", kExampleSource},    {"Game.txt", otherSource},       {"GAME.TXT", otherSource},
      {"game.ref", kExampleReference}, {"Game.ref", otherReference},    {"GAME.REF", otherReference},
      {"game.cer", "old log"},         {"GAME.CER", "another old log"}, {"Game.cer", "a third old log"}};
  // Takes its list by value, so each case gets its own copy with the shared lookalikes in front
  // and its own files behind.
  auto with = [&](std::vector<std::pair<std::string, std::string>> more) {
    more.insert(more.begin(), lookalikes.begin(), lookalikes.end());
    return more;
  };
  // The first three cases set the order for the compiled name: the typed spelling if it exists,
  // then capitals, and capitals again for a new file, with Game.cxt left alone. The last case does
  // without the lookalikes and applies the order inside the typed folder: proj has no compiled
  // file, so proj/GAME.CXT is made and Proj/GAME.CXT keeps its old bytes.
  const TypedNameCase cases[] = {
      {"a new compiled file is made in capitals", with({}), "game.txt", "GAME.CXT"},
      {"the typed compiled file is replaced", with({{"game.cxt", "old"}, {"GAME.CXT", "old"}}), "game.txt",
       "game.cxt"},
      {"in capitals before another spelling", with({{"Game.cxt", "old"}, {"GAME.CXT", "old"}}), "game.txt",
       "GAME.CXT"},
      {"a typed folder is kept where another spelling of it exists",
       {{"proj/game.txt", kExampleSource},
        {"proj/game.ref", kExampleReference},
        {"Proj/GAME.TXT", otherSource},
        {"Proj/GAME.REF", otherReference},
        {"Proj/GAME.CXT", "old"}},
       "proj/game.txt",
       "proj/GAME.CXT"},
  };
  for (const TypedNameCase& c : cases) {
    ScratchFolder folder;
    for (const auto& [name, bytes] : c.before) folder.write(name, bytes);
    std::string upper = c.argument;
    // std::toupper is undefined for negative values, which a plain char above 7F may have, hence
    // the cast.
    for (char& letter : upper) letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    // The last three characters make way for the new extension: proj/game.txt is shown as
    // PROJ/GAME.TXT and its output as PROJ/GAME.CXT, even though the file itself goes into proj.
    std::string compiledUpper = upper.substr(0, upper.size() - 3) + "CXT";

    RunResult run = kvat(folder, {c.argument});
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.output, console(success(upper, compiledUpper, 20))) << c.what;
    EXPECT_EQ(folder.read(c.compiled), kExampleCompiled) << c.what;
    // The clean pass removed the typed log only; nothing else changed or appeared.
    std::set<std::string> expected = {c.compiled};
    for (const auto& [name, bytes] : c.before) {
      // The compiled file is in the set already and its old bytes are meant to change, and the
      // typed log is meant to go. The other files are compared byte for byte.
      if (name == c.compiled || name == "game.cer") continue;
      expected.insert(name);
      EXPECT_EQ(folder.read(name), bytes) << c.what << ": " << name;
    }
    std::set<std::string> present;
    for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
      // generic_string puts '/' between folders on every host, so the found names match the
      // spelling in the table. Folders are left out because the table lists files.
      if (!entry.is_directory()) present.insert(fs::relative(entry.path(), folder.path()).generic_string());
    }
    // Comparing whole sets catches both a file that vanished and one that appeared, such as a log
    // or a second compiled file in another letter case.
    EXPECT_EQ(present, expected) << c.what;
  }
}

// The messages show the whole path in capitals, but the folders are used as typed: the compiled
// file is read back from the lower-case folder, where just its own name is in capitals.
TEST(KvatRun, NamesWithFoldersOfAnyLengthWork) {
  ScratchFolder folder;
  const std::string deep = "texts/chapter1/a-folder-name-well-beyond-the-old-limits/";
  folder.write(deep + "project1.txt", kExampleSource);
  folder.write(deep + "project1.ref", kExampleReference);
  RunResult run = kvat(folder, {deep + "project1.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, console(success("TEXTS/CHAPTER1/A-FOLDER-NAME-WELL-BEYOND-THE-OLD-LIMITS/PROJECT1.TXT",
                                        "TEXTS/CHAPTER1/A-FOLDER-NAME-WELL-BEYOND-THE-OLD-LIMITS/PROJECT1.CXT", 20)));
  EXPECT_EQ(folder.read(deep + "PROJECT1.CXT"), kExampleCompiled);
}

TEST(KvatRun, AWarningChangesNoStatusAndNoFile) {
  // A header line that fits the text it stands in is laid as its text.
  ScratchFolder folder;
  // The second line has 18 characters and the first header allows 20, so the line fits and becomes
  // text. With the [End] line it also stays within the limit of two lines.
  folder.write("game.txt", lines({"[0001:020:020:002]", "[0002:001:001:001]", "[End]"}));
  folder.write("game.ref", referenceFor({{1, 20, 20, 2}}));
  RunResult run = kvat(folder, {"game.txt"});
  EXPECT_EQ(run.status, 0);
  std::string clean = success("GAME.TXT", "GAME.CXT", 22);
  // The warning belongs between the "compiling:" line and the report of success, so the clean
  // output is cut after its first part and joined again around the warning.
  std::string warned = compiling("GAME.TXT") +
                       "\n GAME.TXT(2): Warning: in text 0001, a header line inside the text: is its [End] missing?" +
                       clean.substr(compiling("GAME.TXT").size());
  EXPECT_EQ(run.output, console(warned));
  // The size is given because the bytes contain NULs, at which a plain literal would end. The
  // image is 18 characters, a line feed and the closing NUL, 20 bytes or hex 14, and the two
  // length bytes in front make 22.
  EXPECT_EQ(folder.read("GAME.CXT"), std::string("\x14\0[0002:001:001:001]\n\0", 22));
  EXPECT_FALSE(folder.exists("GAME.CER")) << "a clean pass removes the log";
}

TEST(KvatRun, ErrorsArePrintedAndLoggedAndNothingIsCompiled) {
  ScratchFolder folder;
  folder.write("game.txt", lines({"[abc]", "[0001:010:005:002]", "Hello!", "[0003:003:003:002]", "B", "y",
                                  "[0002:001:001:001]"}));
  folder.write("game.ref", kExampleReference);
  folder.write("GAME.CXT", "old compiled file");
  RunResult run = kvat(folder, {"game.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, console(compiling("GAME.TXT") +
                                "\n GAME.TXT(1): Error: Syntax error in line [abc]"
                                "\n GAME.TXT(3): Error: in text 0001, line too long: Hello!"
                                "\n GAME.TXT(4): Warning: in text 0001, a header line inside the text: is its [End] missing?"
                                "\n GAME.TXT(6): Error: in text 0003, too many lines."
                                "\n GAME.TXT(7): Warning: in text 0003, a header line inside the text: is its [End] missing?"
                                "\n GAME.TXT(7): Error: illegal textnumber 2"
                                "\n GAME.TXT(7): Error: in text 0002, no [End] before the end of the source"));
  // The log holds the same messages in the same order as the console, but each starts with CRLF,
  // and the line number stands apart from the name with no colon after it.
  EXPECT_EQ(folder.read("GAME.CER"), kLogBanner +
                                         "\r\n GAME.TXT (1) Error: Syntax error in line [abc]"
                                         "\r\n GAME.TXT (3) Error: in text 0001, line too long: Hello!"
                                         "\r\n GAME.TXT (4) Warning: in text 0001, a header line inside the text: is its [End] missing?"
                                         "\r\n GAME.TXT (6) Error: in text 0003, too many lines."
                                         "\r\n GAME.TXT (7) Warning: in text 0003, a header line inside the text: is its [End] missing?"
                                         "\r\n GAME.TXT (7) Error: illegal textnumber 2"
                                         "\r\n GAME.TXT (7) Error: in text 0002, no [End] before the end of the source");
  // A failed pass must leave the result of an earlier one as it was.
  EXPECT_EQ(folder.read("GAME.CXT"), "old compiled file");
}

TEST(KvatRun, AContradictingHeaderStopsThePassAndTheLogKeepsTheEarlierErrors) {
  ScratchFolder folder;
  // The third header gives 003 where the reference has 002, and that ends the pass. The faulty
  // line after it is therefore not reported.
  folder.write("game.txt", lines({"[x]", "[y]", "[0001:010:005:003]", "[z]"}));
  folder.write("game.ref", kExampleReference);
  RunResult run = kvat(folder, {"game.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, console(compiling("GAME.TXT") +
                                "\n GAME.TXT(1): Error: Syntax error in line [x]"
                                "\n GAME.TXT(2): Error: Syntax error in line [y]"
                                "\n GAME.TXT(3): FATAL Error: wrong text-header (should be: [0001:010:005:002])"));
  // The FATAL message goes to the console alone. The log still has both errors found before it, so
  // stopping early must not lose what was already noted.
  EXPECT_EQ(folder.read("GAME.CER"), kLogBanner +
                                         "\r\n GAME.TXT (1) Error: Syntax error in line [x]"
                                         "\r\n GAME.TXT (2) Error: Syntax error in line [y]");
}

// Runs that end with a FATAL message and status 1, leaving no compiled file.
struct FatalCase {
  // Also used as the test's name, for which GoogleTest takes letters, digits and underscores.
  const char* name;
  std::string argument;
  std::string source;     // written as game.txt unless empty
  std::string reference;  // written as game.ref unless empty
  std::string shownName;
  std::string messages;   // what follows the "compiling:" line
  // Where this is false, the test demands that the whole folder stay as it was, the old log
  // included. Where it is true, the log may have changed and that comparison is left out.
  bool logTouched;  // the pass got as far as the error log
};

// Test names show the case by its name only.
void PrintTo(const FatalCase& c, std::ostream* out) { *out << c.name; }


class KvatFatal : public testing::TestWithParam<FatalCase> {};

// Every file under `folder` with its bytes, folders with a trailing '/'.
std::map<std::string, std::string> everything(const ScratchFolder& folder) {
  // A map keeps the names sorted, so two snapshots can be compared with == whatever order the file
  // system lists them in. Folders are entered with empty contents, which makes a new or vanished
  // folder count as a change too.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
    std::string name = fs::relative(entry.path(), folder.path()).generic_string();
    files[entry.is_directory() ? name + "/" : name] = entry.is_directory() ? "" : folder.read(name);
  }
  return files;
}

TEST_P(KvatFatal, EndsWithItsMessage) {
  const FatalCase& c = GetParam();
  ScratchFolder folder;
  // An empty string means that the file is absent, which is how the cases of a missing source or
  // reference are made.
  if (!c.source.empty()) folder.write("game.txt", c.source);
  if (!c.reference.empty()) folder.write("game.ref", c.reference);
  folder.write("game.cer", "old log");
  // Where the names derived from a name too short in its last part would
  // reach: LIB/X to LIREF and LIC/X, D/AB to DREF, DCER and DCAB.
  folder.write("lib/x", kExampleSource);
  // LIB/X without its last three characters is LI, and adding REF gives LIREF. A program that
  // checked the length of the whole path instead of its last part would find a usable reference
  // here and carry on.
  folder.write("LIREF", kExampleReference);
  folder.write("lic/x", "precious");
  folder.write("d/ab", kExampleSource);
  folder.write("DREF", kExampleReference);
  // Taken after all files are written and before the run, so a difference can come only from the
  // program.
  std::map<std::string, std::string> before = everything(folder);
  RunResult run = kvat(folder, {c.argument});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, console(compiling(c.shownName) + c.messages));
  // This holds for the cases that name game.cxt as their source too, because the source text is
  // always written as game.txt.
  EXPECT_FALSE(folder.exists("GAME.CXT"));
  if (!c.logTouched) {
    EXPECT_EQ(everything(folder), before);
  }
}

std::string tooManyRecords() {
  // The file says 2001 records and really has them: 2001 is 7 times 256 plus 209, so the count's
  // low byte is D1 and its high byte 07, and eight more bytes make the extra record. Being
  // complete, it can fail on the limit but not as a file that is too short.
  std::string bytes = test_support::referenceFile(std::vector<Record>(2000, Record{0, 0, 0, 0}));
  bytes[0] = static_cast<char>(2001 & 0xFF);
  bytes[1] = static_cast<char>(2001 >> 8);
  return bytes + std::string(8, '\0');
}

// Failures over names and the reference come before the log is touched; the three that need the
// source's text come after. Number 2000 is the first one past the table. D\AB and C:AB are four
// characters long, so they are too short only where the part before AB counts as a folder or
// drive; elsewhere they pass as names and fail at the opening. game.cxt does not exist in its
// case, so its message shows that the names are compared before the source is opened.
INSTANTIATE_TEST_SUITE_P(
    Cases, KvatFatal,
    testing::Values(
        FatalCase{"MissingSource", "game.txt", "", kExampleReference, "GAME.TXT",
                  "\n FATAL Error: unable to open GAME.TXT", false},
        FatalCase{"MissingReference", "game.txt", kExampleSource, "", "GAME.TXT",
                  "\n FATAL Error: unable to open GAME.REF", false},
        FatalCase{"ShortReference", "game.txt", kExampleSource, "\x01", "GAME.TXT",
                  "\n FATAL Error: can't read file GAME.REF", false},
        FatalCase{"TruncatedReference", "game.txt", kExampleSource, kExampleReference.substr(0, 20), "GAME.TXT",
                  "\n FATAL Error: can't read file GAME.REF", false},
        FatalCase{"TooManyRecords", "game.txt", kExampleSource, tooManyRecords(), "GAME.TXT",
                  "\n FATAL Error: too many records in GAME.REF (2001, at most 2000)", false},
        FatalCase{"MissingText", "game.txt", lines({"[0001:010:005:002]", "Hi[End]"}), kExampleReference, "GAME.TXT",
                  "\n FATAL Error: missing text 3  ([0003:003:003:002])", true},
        FatalCase{"NumberBeyondTheTable", "game.txt", lines({"[2000:010:005:002]"}), kExampleReference, "GAME.TXT",
                  "\n GAME.TXT(1): FATAL Error: text number 2000 out of range (0 to 1999)", true},
        FatalCase{"NegativeNumber", "game.txt", lines({"[ -12:010:005:002]"}), kExampleReference, "GAME.TXT",
                  "\n GAME.TXT(1): FATAL Error: text number -12 out of range (0 to 1999)", true},
        FatalCase{"NameTooShort", "ab", kExampleSource, kExampleReference, "AB",
                  "\n FATAL Error: source name AB too short (3 characters at least)", false},
        FatalCase{"LastNameTooShortInAFolder", "lib/x", kExampleSource, kExampleReference, "LIB/X",
                  "\n FATAL Error: source name LIB/X too short (3 characters at least)", false},
        FatalCase{"LastNameOfTwoInAFolder", "d/ab", kExampleSource, kExampleReference, "D/AB",
                  "\n FATAL Error: source name D/AB too short (3 characters at least)", false},
        FatalCase{"LastNameAfterABackslash", "d\\ab", kExampleSource, kExampleReference, "D\\AB",
                  host_expectations::kBackslashAndColonSeparateFolders
                      ? "\n FATAL Error: source name D\\AB too short (3 characters at least)"
                      : "\n FATAL Error: unable to open D\\AB",
                  false},
        FatalCase{"LastNameAfterADrive", "c:ab", kExampleSource, kExampleReference, "C:AB",
                  host_expectations::kBackslashAndColonSeparateFolders
                      ? "\n FATAL Error: source name C:AB too short (3 characters at least)"
                      : "\n FATAL Error: unable to open C:AB",
                  false},
        FatalCase{"SourceWouldBeItsOwnCompiledFile", "game.cxt", kExampleSource, kExampleReference, "GAME.CXT",
                  "\n FATAL Error: GAME.CXT would be overwritten by its own output", false},
        FatalCase{"SourceWouldBeItsOwnLog", "game.cer", kExampleSource, kExampleReference, "GAME.CER",
                  "\n FATAL Error: GAME.CER would be overwritten by its own output", false}),
    [](const testing::TestParamInfo<FatalCase>& param) { return std::string(param.param.name); });

// How the source is read, as a writer meets it: every byte written is in
// the compiled file or in an error, never lost without a word.
struct SourceRuleCase {
  const char* name;
  std::string source;
  std::vector<Record> required;
  // Without the two length bytes that the file has in front; the test adds them.
  std::string compiled;  // the compiled file's image on success, else empty
  std::string errors;    // the console's messages after the "compiling:" line
};

// Test names show the case by its name only.
void PrintTo(const SourceRuleCase& c, std::ostream* out) { *out << c.name; }

class KvatSourceRules : public testing::TestWithParam<SourceRuleCase> {};

// The log's entries for the console's messages "\n GAME.TXT(L): Error: ...":
// "\r\n GAME.TXT (L) Error: ...".
std::string logForm(const std::string& messages) {
  // The prefix ends just before the line number. A message without a line number does not match it
  // and gets no entry, so this suits errors and warnings but not the FATAL messages that have
  // none.
  const std::string prefix = "\n GAME.TXT(";
  std::string log;
  for (std::size_t at = messages.find(prefix); at != std::string::npos;) {
    // The next message's start marks the end of this one. For "\n GAME.TXT(2): Error: x" the
    // number is what lies between the prefix and "): ", and the text begins three characters after
    // the bracket, giving "\r\n GAME.TXT (2) Error: x". The last message has no successor, so npos
    // takes the rest, and the loop ends on the same value.
    std::size_t next = messages.find(prefix, at + 1);
    std::size_t close = messages.find("): ", at);
    log += "\r\n GAME.TXT (" + messages.substr(at + prefix.size(), close - at - prefix.size()) + ") " +
           messages.substr(close + 3, next == std::string::npos ? std::string::npos : next - close - 3);
    at = next;
  }
  return log;
}

TEST_P(KvatSourceRules, CompileOrFailWithTheirMessages) {
  const SourceRuleCase& c = GetParam();
  ScratchFolder folder;
  folder.write("game.txt", c.source);
  folder.write("game.ref", referenceFor(c.required));
  RunResult run = kvat(folder, {"game.txt"});
  // Whether a case expects errors decides everything else: either a compiled file and no log, or a
  // log and no compiled file.
  if (c.errors.empty()) {
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, console(success("GAME.TXT", "GAME.CXT", static_cast<unsigned>(c.compiled.size() + 2))));
    // The length counts the image without itself, low byte first: 11 bytes give 0B 00. The braces
    // build a string of exactly two characters, so a zero high byte is kept.
    std::string length = {static_cast<char>(c.compiled.size() & 0xFF), static_cast<char>(c.compiled.size() >> 8)};
    EXPECT_EQ(folder.read("GAME.CXT"), length + c.compiled);
    EXPECT_FALSE(folder.exists("GAME.CER"));
  } else {
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, console(compiling("GAME.TXT") + c.errors));
    EXPECT_EQ(folder.read("GAME.CER"), kLogBanner + logForm(c.errors));
    EXPECT_FALSE(folder.exists("GAME.CXT"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KvatSourceRules,
    testing::Values(
        SourceRuleCase{"ALastLineWithoutLineFeed", "[0001:010:010:002]\nHello\nBye.[End]", {{1, 10, 10, 2}},
                       std::string("Hello\nBye.\0", 11), ""},
        SourceRuleCase{"AnEndOfFileMarkAfterTheLastLine", "[0001:010:010:002]\r\nHello\r\nBye.[End]\x1a",
                       {{1, 10, 10, 2}}, std::string("Hello\nBye.\0", 11), ""},
        SourceRuleCase{"AByteOrderMarkBeforeTheFirstHeader", "\xEF\xBB\xBF[0001:010:010:002]\r\nHello[End]\r\n",
                       {{1, 10, 10, 2}}, std::string("Hello\0", 6), ""},
        SourceRuleCase{"ATextLeftOpenAfterAClosedOne",
                       lines({"[0001:010:010:002]", "Hello[End]", "[0002:010:010:003]", "Bye.", "[End ]"}),
                       {{1, 10, 10, 2}, {2, 10, 10, 3}}, "",
                       "\n GAME.TXT(3): Error: in text 0002, no [End] before the end of the source"},
        SourceRuleCase{"ALineLongerThan200WhateverTheHeaderAllows",
                       lines({"[0001:999:300:009]", std::string(250, 'w') + "[End]"}), {{1, 999, 300, 9}}, "",
                       "\n GAME.TXT(2): Error: in text 0001, line too long: " + std::string(200, 'w')},
        SourceRuleCase{"AHeaderWithALongNote",
                       lines({"[0001:010:010:002] " + std::string(300, 'n'), "Hello[End]"}), {{1, 10, 10, 2}},
                       std::string("Hello\0", 6), ""}),
    [](const testing::TestParamInfo<SourceRuleCase>& param) { return std::string(param.param.name); });

// Here the source really exists under the name of its output, so a program that opened the output
// before comparing names would destroy it. The count of two shows that no log was left either.
TEST(KvatRun, ASourceNamedLikeItsOutputIsNeverTouched) {
  ScratchFolder folder;
  folder.write("game.cxt", kExampleSource);
  folder.write("game.ref", kExampleReference);
  EXPECT_EQ(kvat(folder, {"game.cxt"}).status, 1);
  EXPECT_EQ(folder.read("game.cxt"), kExampleSource);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

TEST(KvatRun, ACompiledFileThatCannotBeOpenedFailsAfterTheReport) {
  ScratchFolder folder;
  folder.write("game.txt", kExampleSource);
  folder.write("game.ref", kExampleReference);
  // A folder of that name cannot be opened as a file, whatever rights the process has.
  fs::create_directory(folder.path() / "GAME.CXT");
  RunResult run = kvat(folder, {"game.txt"});
  EXPECT_EQ(run.status, 1);
  // The report of success is printed before the compiled file is opened, so both messages appear
  // and the status alone tells that the run failed.
  EXPECT_EQ(run.output,
            console(success("GAME.TXT", "GAME.CXT", 20) + "\n FATAL Error: unable to open file GAME.CXT"));
  EXPECT_TRUE(fs::is_directory(folder.path() / "GAME.CXT"));
}

TEST(KvatRun, AReadOnlyCompiledFileStaysWhereTheHostRefusesToWriteIt) {
  ScratchFolder folder;
  folder.write("game.txt", kExampleSource);
  folder.write("game.ref", kExampleReference);
  folder.write("GAME.CXT", "old compiled file");
  // perm_options::remove takes away just the listed bits. Without it, these bits would replace all
  // the others and leave the file writable.
  fs::permissions(folder.path() / "GAME.CXT", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  RunResult run = kvat(folder, {"game.txt"});
  // Root on POSIX writes to such a file all the same, so the expected result depends on who runs
  // the tests and is asked for at run time.
  if (host_expectations::readOnlyFilesRefuseWriting()) {
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output,
              console(success("GAME.TXT", "GAME.CXT", 20) + "\n FATAL Error: unable to open file GAME.CXT"));
    EXPECT_EQ(folder.read("GAME.CXT"), "old compiled file");
  } else {
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(folder.read("GAME.CXT"), kExampleCompiled);
  }
  // Neither outcome leaves a fourth file, such as a log or a temporary one.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 3);
}

TEST(KvatRun, ANulByteInALineIsAnError) {
  ScratchFolder folder;
  // The size has to be given since the literal would otherwise end at the NUL: 19 bytes of header
  // line, 7 with the NUL and 11 for the last line make 37.
  folder.write("game.txt", std::string("[0001:010:005:002]\nHel\0lo\nWorld[End]\n", 37));
  folder.write("game.ref", referenceFor({{1, 10, 5, 2}}));
  RunResult run = kvat(folder, {"game.txt"});
  EXPECT_EQ(run.status, 1);
  // The line is also six bytes long where five are allowed, yet it gets one message. The text goes
  // on after it and is closed normally, so no further error follows.
  EXPECT_EQ(run.output, console(compiling("GAME.TXT") + "\n GAME.TXT(2): Error: NUL byte in line"));
  EXPECT_EQ(folder.read("GAME.CER"), kLogBanner + "\r\n GAME.TXT (2) Error: NUL byte in line");
}

// Texts of 1000 bytes each in the image: four lines of 199 characters, one
// of 98, then 100 characters closed by "[End]" (`extraOnLast` more in the
// last text).
std::string fullTexts(int count, int extraOnLast) {
  std::string source;
  for (int text = 1; text <= count; ++text) {
    char header[32];
    std::snprintf(header, sizeof header, "[%04d:999:199:006]\n", text);
    source += header;
    for (int line = 1; line <= 4; ++line) source += std::string(199, 'x') + "\n";
    source += std::string(98, 'y') + "\n";
    // "[End]" itself takes no room in the image; the closing NUL stands for it. The extra
    // characters stay far below the 199 allowed, so they can exceed the image but not the line.
    source += std::string(text == count ? 100u + static_cast<std::size_t>(extraOnLast) : 100u, 'z') + "[End]\n";
  }
  return source;
}

std::string fullReference(int count) {
  // A record's place is its text number, so one more is needed than there are texts, and record 0
  // stays empty. The limits must equal those in the headers of fullTexts, or the run would end at
  // the first header.
  std::vector<Record> records(static_cast<std::size_t>(count) + 1, Record{0, 0, 0, 0});
  for (int text = 1; text <= count; ++text) records[static_cast<std::size_t>(text)] = {static_cast<std::int16_t>(text), 999, 199, 6};
  return test_support::referenceFile(records);
}

// The largest image that is accepted. With one byte less room in the program, the last text's
// closing NUL would be refused.
TEST(KvatRun, TheImageHoldsExactly65000Bytes) {
  ScratchFolder folder;
  folder.write("full.txt", fullTexts(65, 0));
  folder.write("full.ref", fullReference(65));
  RunResult run = kvat(folder, {"full.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, console(success("FULL.TXT", "FULL.CXT", 65002)));
  std::string compiled = folder.read("FULL.CXT");
  // An assertion that stops the test, since back() may not be called on an empty string.
  ASSERT_EQ(compiled.size(), 65002u);
  // 65000 is 253 times 256 plus 232, hex FDE8, stored low byte first. Such a length needs all
  // sixteen bits, so it would come out negative if read as a signed number.
  EXPECT_EQ(compiled.substr(0, 2), "\xe8\xfd");
  EXPECT_EQ(compiled.back(), '\0');
}

TEST(KvatRun, BytesBeyond65000AreReportedAndNothingIsStoredThere) {
  const std::string full = "\n FULL.TXT(455): Error: Textfile too long (65000 byte)";
  // One byte more: the closing NUL no longer fits. Two more: neither the
  // last character nor the closing NUL does.
  const std::pair<int, std::string> cases[] = {{1, full}, {2, full + full}};
  for (const auto& [extra, messages] : cases) {
    ScratchFolder folder;
    folder.write("full.txt", fullTexts(65, extra));
    folder.write("full.ref", fullReference(65));
    RunResult run = kvat(folder, {"full.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, console(compiling("FULL.TXT") + messages)) << extra;
    EXPECT_FALSE(folder.exists("FULL.CXT"));
  }
}

TEST(KvatRun, TwoRunsSharingOneLogAtOnceEachLeaveAWholeLog) {
  // ab.txt and ab.dat both log to AB.CER; many errors make long logs.
  ScratchFolder folder;
  std::string errors;
  // None of these lines is a header, so each gives an error of its own and the log grows long
  // enough for two writers to overlap.
  for (int line = 0; line < 300; ++line) errors += "[not a header " + std::to_string(line) + "]\n";
  folder.write("ab.txt", errors);
  folder.write("ab.dat", errors);
  folder.write("ab.ref", kExampleReference);
  // Single runs first, to learn what each whole log looks like. They differ because the messages
  // name AB.TXT or AB.DAT, and without that difference the rounds below could not tell a mixed log
  // from a whole one.
  ASSERT_EQ(kvat(folder, {"ab.txt"}).status, 1);
  const std::string textLog = folder.read("AB.CER");
  ASSERT_EQ(kvat(folder, {"ab.dat"}).status, 1);
  const std::string dataLog = folder.read("AB.CER");
  ASSERT_NE(textLog, dataLog);
  for (int round = 0; round < 10; ++round) {
    // The second program runs on its own thread while this one starts the first. The thread uses
    // the folder by reference, so it must be joined before the folder goes, and before the log is
    // read, or the log might still be in the making.
    std::thread other([&folder] { kvat(folder, {"ab.dat"}); });
    kvat(folder, {"ab.txt"});
    other.join();
    std::string log = folder.read("AB.CER");
    // Which run finishes last is left open. A cut log or one with lines of both runs matches
    // neither text.
    EXPECT_TRUE(log == textLog || log == dataLog) << "round " << round << ": a log of " << log.size() << " bytes";
  }
  // The two sources, the reference and one log: ten rounds left no temporary files behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 4);
}

TEST(KvatExamples, CompileAsTheReadmeSays) {
  ScratchFolder folder;
  for (const char* name : {"demo.txt", "demo.ref", "errors.txt", "errors.ref"}) {
    // Working on copies keeps the compiled file and the log out of the examples folder.
    fs::copy_file(fs::path(EXAMPLES_FOLDER) / name, folder.path() / name);
  }
  RunResult demo = kvat(folder, {"demo.txt"});
  EXPECT_EQ(demo.status, 0);
  // The announced length and the size of the file must agree, as the length includes the two bytes
  // in front.
  EXPECT_EQ(demo.output, console(success("DEMO.TXT", "DEMO.CXT", 115)));
  EXPECT_EQ(folder.read("DEMO.CXT").size(), 115u);
  RunResult errors = kvat(folder, {"errors.txt"});
  EXPECT_EQ(errors.status, 1);
  EXPECT_TRUE(folder.exists("ERRORS.CER"));
}

// doc/source-format.md shows DEMO.CXT as a dump: an offset column (on the
// lines that begin a field), then the bytes in hex from column 8, then what
// they are.
TEST(KvatExamples, TheSourceFormatPagesDumpIsTheCompiledExample) {
  ScratchFolder folder;
  for (const char* name : {"demo.txt", "demo.ref"}) {
    fs::copy_file(fs::path(EXAMPLES_FOLDER) / name, folder.path() / name);
  }
  ASSERT_EQ(kvat(folder, {"demo.txt"}).status, 0);

  std::ifstream page(SOURCE_FORMAT_PAGE);
  ASSERT_TRUE(page.is_open());
  std::string line;
  // Reads up to the dump's heading and stops with that line consumed, so the next line read is the
  // first of the dump. If the heading is missing, the end of the page is reached and the check
  // below fails.
  while (std::getline(page, line) && line.rfind("offset  bytes", 0) != 0) {
  }
  ASSERT_FALSE(page.eof()) << "no dump in " SOURCE_FORMAT_PAGE;
  std::string dumped;
  // The dump ends at the fence that closes its block.
  while (std::getline(page, line) && line != "```") {
    if (line.size() >= 4 && line[0] != ' ') {
      // An offset is right when it equals the number of bytes gathered so far: 0002 may stand only
      // where two bytes came before. Lines that begin with a space continue a field and have no
      // offset to check.
      EXPECT_EQ(std::stoul(line.substr(0, 4), nullptr, 16), dumped.size()) << line;
    }
    // Shorter lines give nothing, and substr is not asked for a position past the end. The 46
    // columns hold fifteen pairs with single spaces between them; a sixteenth would be cut to one
    // digit and fail the size check below. The description to the right stays out.
    std::istringstream bytes(line.size() > 8 ? line.substr(8, 46) : "");
    std::string hex;
    while (bytes >> hex) {
      // Stops the test at a stray word or a cut pair instead of turning it into a wrong byte.
      ASSERT_EQ(hex.size(), 2u) << line;
      dumped += static_cast<char>(std::stoi(hex, nullptr, 16));
    }
  }
  // The offsets alone would not notice a wrong value, so the bytes are compared as well. A change
  // to the demo or to the page makes this fail until both agree again.
  EXPECT_EQ(dumped, folder.read("DEMO.CXT"));
}

}  // namespace
