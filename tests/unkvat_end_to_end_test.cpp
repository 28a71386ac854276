// unkvat as a writer runs it: compiled files turned back into sources that
// kvat compiles into the same bytes, with and without their reference files,
// and the refusals, in scratch folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/host_expectations.h"
#include "tests/support/test_support.h"

namespace {

using test_support::toolLines;
using test_support::kExampleCompiled;
using test_support::kExampleReference;
using test_support::lines;
using test_support::referenceFor;
using test_support::RunResult;
using test_support::runTool;
using test_support::ScratchFolder;
namespace fs = std::filesystem;

// Starts with a line break so that it can be appended directly to an error message, as the option
// cases in RefusalsAndTheirMessages do; alone it is the whole answer to a run with no argument.
const std::string kUsage =
    "\nusage: unkvat [--no-ref] [--first N] [--charset CP] [--source-charset ENC] FILENAME.CXT"
    "\n       prints the source that kvat compiles into FILENAME.CXT, against"
    "\n       FILENAME.REF when there is one; --first N numbers the texts from N without it;"
    "\n       --source-charset UTF-8 prints it in UTF-8 (the texts' bytes are of --charset)";

// Passing the scratch folder's path lets the tests give bare names such as game.cxt.
RunResult unkvat(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
  return runTool(UNKVAT_PROGRAM, arguments, folder.path());
}

// Compiles `source` as NAME.TXT beside `reference` (NAME.REF; made by kvatref
// when empty) in a folder of its own and returns NAME.CXT; empty when kvat
// failed.
std::string compileBack(const std::string& source, const std::string& reference) {
  // A folder apart from the caller's keeps the caller's own source, reference and compiled files
  // out of this run.
  ScratchFolder folder;
  folder.write("BACK.TXT", source);
  // Sources printed with --no-ref may be numbered from 0 or 1990, which the example's reference
  // file would not match; kvatref then derives one from the source itself.
  if (reference.empty()) {
    if (runTool(KVATREF_PROGRAM, {"BACK.TXT"}, folder.path()).status != 0) return "";
  } else {
    folder.write("BACK.REF", reference);
  }
  // The empty string can't equal the compiled image the callers expect, so a failed compilation
  // shows up as a failed comparison.
  if (runTool(KVAT_PROGRAM, {"BACK.TXT"}, folder.path()).status != 0) return "";
  return folder.read("BACK.CXT");
}

// Beside other spellings of the same names, the compiled file and its
// reference file are the ones the user typed, as kvat takes them.
TEST(Unkvat, ReadsTheFilesAsTheirNamesWereTyped) {
  // Where letter case is ignored, writing Game.cxt below would overwrite game.cxt, and there would
  // be no two files to tell apart.
  if (!host_expectations::kLetterCaseTellsFilesApart) GTEST_SKIP() << "the file system ignores letter case";
  ScratchFolder folder;
  folder.write("game.cxt", kExampleCompiled);
  folder.write("game.ref", kExampleReference);
  // The decoy's length word claims 9 bytes and none follow, so taking this file instead would end
  // in a refusal. The explicit size keeps the NUL in the string.
  folder.write("Game.cxt", std::string("\x09\0", 2));
  // The decoy reference requires a text 4, which the three texts of the example, counted from 1,
  // don't reach.
  folder.write("Game.ref", referenceFor({{4, 1, 1, 1}}));
  RunResult run = unkvat(folder, {"game.cxt"});
  EXPECT_EQ(run.status, 0);
  // The names are printed in capitals and can't tell which spelling was opened; the status and the
  // count of 3 texts from number 1 do. With start position 0, rfind() finds only a match at the
  // very beginning.
  EXPECT_EQ(run.output.rfind("Source of GAME.CXT, 3 texts from number 1, against GAME.REF\r\n", 0), 0u);
}

TEST(Unkvat, PrintsASourceThatCompilesIntoTheSameBytes) {
  ScratchFolder folder;
  folder.write("game.cxt", kExampleCompiled);
  folder.write("game.ref", kExampleReference);
  RunResult withReference = unkvat(folder, {"game.cxt"});
  EXPECT_EQ(withReference.status, 0);
  // The header reads number, characters, longest line, lines: Hello and World make 10 characters,
  // at most 5 in a line, in 2 lines. Bye ends with a line break, so [End] stands on a line of its
  // own and the count is 2 lines again. Three texts are counted but only numbers 1 and 3 have a
  // block.
  EXPECT_EQ(withReference.output,
            lines({"Source of GAME.CXT, 3 texts from number 1, against GAME.REF", "", "[0001:010:005:002]", "Hello",
                   "World[End]", "", "[0003:003:003:002]", "Bye", "[End]"},
                  "\r\n"));
  EXPECT_EQ(compileBack(withReference.output, kExampleReference), kExampleCompiled);

  // game.ref still lies in the folder, so --no-ref is what keeps it out. Numbers are not part of
  // the compiled bytes: counting from 0 or from 1990 must give the same image.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--no-ref", "game.cxt"}, {"--no-ref", "--first", "1990", "game.cxt"}}) {
    RunResult alone = unkvat(folder, arguments);
    EXPECT_EQ(alone.status, 0) << arguments[1];
    EXPECT_EQ(compileBack(alone.output, ""), kExampleCompiled) << arguments[1];
  }
  // The number as the option's own value or as the next argument.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--no-ref", "--first", "1990", "game.cxt"}, {"--first=1990", "--no-ref", "game.cxt"}}) {
    RunResult numbered = unkvat(folder, arguments);
    // Only the number changes with --first; the three limits stay those of the text. The line
    // breaks around the header make sure a whole line is matched.
    EXPECT_NE(numbered.output.find("\r\n[1990:010:005:002]\r\n"), std::string::npos) << arguments[1];
  }
  // The source goes to the standard output alone, so the runs must leave no new file beside the
  // two inputs.
  EXPECT_EQ(folder.entries(), (std::set<std::string>{"game.cxt", "game.ref"}));
}

// kvatref, kvat and unkvat with --source-charset UTF-8: the reference file
// holds the texts' characters, and the source printed back in UTF-8
// compiles into the same bytes.
TEST(Unkvat, TheRoundTripHoldsInUtf8) {
  struct Case {
    const char* codePage;
    std::string text;     // UTF-8, one line of `characters` characters
    std::string printed;  // as unkvat prints it back: composed
    // Counts characters after composing: in the first text o and the combining diaeresis count as
    // one, which gives 16, though the UTF-8 text takes 22 bytes.
    int characters;
  };
  // Some literals are split after a hex escape because a following e or b would be read as one
  // more hex digit.
  const Case cases[] = {
      {"CP850", "Gro\xCC\x88\xC3\x9F" "e: \xC3\x9C" "berm\xC3\xA4\xC3\x9Fig",
       "Gr\xC3\xB6\xC3\x9F" "e: \xC3\x9C" "berm\xC3\xA4\xC3\x9Fig", 16},
      {"CP866", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x96\x92",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x96\x92", 8},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    std::string limits = std::to_string(c.characters);
    // Pads to the three digits of a header field: 16 becomes 016 and 8 becomes 008. A count of
    // more than three digits would make the subtraction wrap around.
    limits.insert(0, 3 - limits.size(), '0');
    // With a single line, the character count is both the limit of the text and that of its
    // longest line, with no room to spare.
    folder.write("src.txt", "[0001:" + limits + ":" + limits + ":001]\n" + c.text + "[End]\n");
    const std::vector<std::string> charsets = {"--charset", c.codePage, "--source-charset", "UTF-8"};
    // Puts the same charset options before the arguments and the file name last, so that all the
    // programs read and write the texts alike.
    auto with = [&](std::vector<std::string> arguments, const std::string& name) {
      arguments.insert(arguments.begin(), charsets.begin(), charsets.end());
      arguments.push_back(name);
      return arguments;
    };
    RunResult made = runTool(KVATREF_PROGRAM, with({}, "src.txt"), folder.path());
    ASSERT_EQ(made.status, 0) << c.codePage << made.errors;
    // The casts are needed because a braced list doesn't allow narrowing from int.
    EXPECT_EQ(folder.read("SRC.REF"), referenceFor({{1, static_cast<std::int16_t>(c.characters),
                                                     static_cast<std::int16_t>(c.characters), 1}}));
    ASSERT_EQ(runTool(KVAT_PROGRAM, with({}, "src.txt"), folder.path()).status, 0) << c.codePage;
    RunResult back = unkvat(folder, with({}, "src.cxt"));
    ASSERT_EQ(back.status, 0) << c.codePage << back.errors;
    EXPECT_NE(back.output.find("\r\n" + c.printed + "[End]\r\n"), std::string::npos) << back.output;
    // The new name keeps the second compilation from overwriting SRC.CXT, which it is compared
    // with below.
    folder.write("back.txt", back.output);
    folder.write("back.ref", folder.read("SRC.REF"));
    ASSERT_EQ(runTool(KVAT_PROGRAM, with({}, "back.txt"), folder.path()).status, 0) << c.codePage;
    EXPECT_EQ(folder.read("BACK.CXT"), folder.read("SRC.CXT")) << c.codePage;
  }
}

TEST(Unkvat, WithoutAReferenceFileTheTextsAreNumberedFromZero) {
  ScratchFolder folder;
  // Stored in capitals but asked for in small letters: the file must be found under its other
  // spelling too.
  folder.write("GAME.CXT", kExampleCompiled);
  RunResult run = unkvat(folder, {"game.cxt"});
  EXPECT_EQ(run.status, 0);
  // The three texts take the numbers 0 to 2; number 1 is counted but gets no block, so the second
  // header is 0002.
  EXPECT_EQ(run.output, lines({"Source of GAME.CXT, 3 texts from number 0", "", "[0000:010:005:002]", "Hello",
                               "World[End]", "", "[0002:003:003:002]", "Bye", "[End]"},
                              "\r\n"));
}

TEST(Unkvat, RefusalsAndTheirMessages) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    // The first two bytes are a length word, low byte first, that counts the bytes after it; then
    // come the texts, each closed by a NUL. An empty string here means that the file is not
    // written at all.
    std::string compiled;   // GAME.CXT, when not empty
    std::string reference;  // GAME.REF, when not empty
    std::string errors;     // before toolLines()
  };
  // Messages count texts from 0 without a reference file, and bytes from the start of the file. In
  // "\x07\0a\0b \nc\0", a and its NUL fill bytes 2 and 3, so the next text is text 1 at byte 4.
  // The length word \xce is 206: 4 bytes up to the line break, 201 letters c and the NUL, one
  // letter over the 200 of a source line. Two texts numbered from 1999 would need 2000. A line
  // limit of 4 is broken by Hello with its 5 letters. Explicit sizes keep the embedded NULs.
  const Case cases[] = {
      {"no argument", {}, "", "", kUsage},
      {"an unknown option", {"--frist=3", "game.cxt"}, "", "", "\n FATAL Error: unknown option --frist=3" + kUsage},
      {"--first without a number", {"game.cxt", "--first"}, "", "", "\n FATAL Error: option --first needs a value" + kUsage},
      {"--first with a word", {"--first=one", "game.cxt"}, "", "",
       "\n FATAL Error: --first takes a text number from 0 to 1999"},
      {"--first beyond 1999", {"--first", "2000", "game.cxt"}, "", "",
       "\n FATAL Error: --first takes a text number from 0 to 1999"},
      {"--first beside a reference file", {"--first", "3", "game.cxt"}, kExampleCompiled, kExampleReference,
       "\n FATAL Error: GAME.REF gives the numbers; --first needs --no-ref"},
      {"a last name too short in a folder", {"d/ab"}, "", "",
       "\n FATAL Error: file name D/AB too short (3 characters at least)"},
      {"a name after a drive", {"c:ab"}, "", "",
       host_expectations::kBackslashAndColonSeparateFolders
           ? "\n FATAL Error: file name C:AB too short (3 characters at least)"
           : "\n FATAL Error: unable to open C:AB: No such file or directory"},
      {"no compiled file", {"game.cxt"}, "", "", "\n FATAL Error: unable to open GAME.CXT: No such file or directory"},
      {"a file longer than any compiled file", {"game.cxt"}, std::string(65003, '\0'), "",
       "\n FATAL Error: GAME.CXT is longer than a compiled file can be (65002 bytes)"},
      {"a length word that disagrees", {"game.cxt"}, std::string("\x09\0Hi\0", 5), "",
       "\n FATAL Error: GAME.CXT: its length word 9 disagrees with the 3 bytes after it"},
      {"no final NUL", {"game.cxt"}, std::string("\x04\0Hi\0x", 6), "",
       "\n FATAL Error: GAME.CXT, at byte 5: the last text has no final NUL"},
      {"a line no source holds", {"game.cxt"}, std::string("\x07\0a\0b \nc\0", 9), "",
       "\n FATAL Error: GAME.CXT, text 1 at byte 4: no source line gives this line back as it stands"},
      {"a last text left open after its line", {"game.cxt"}, std::string("\x03\0ab\n", 5), "",
       "\n FATAL Error: GAME.CXT, at byte 4: the last text has no final NUL"},
      {"a line that would close its text", {"game.cxt"}, std::string("\x0b\0a\0x[End]\nc\0", 13), "",
       "\n FATAL Error: GAME.CXT, text 1 at byte 4: no source line gives this line back as it stands"},
      {"a line longer than a source line holds", {"game.cxt"},
       std::string("\xce\0a\0b\n", 6) + std::string(201, 'c') + '\0', "",
       "\n FATAL Error: GAME.CXT, text 1 at byte 4: its line 2 is longer than a source line can be (200)"},
      {"texts beyond 1999", {"--first", "1999", "game.cxt"}, std::string("\x04\0a\0b\0", 6), "",
       "\n FATAL Error: GAME.CXT holds 2 texts: numbered from 1999, they go beyond 1999"},
      {"a reference file that cannot be read", {"game.cxt"}, kExampleCompiled, std::string("\x05\0", 2),
       "\n FATAL Error: can't read file GAME.REF"},
      {"a text that breaks its limits", {"game.cxt"}, kExampleCompiled, referenceFor({{1, 10, 4, 2}, {3, 3, 3, 2}}),
       "\n FATAL Error: GAME.CXT, text 1 at byte 2 breaks its limits in GAME.REF ([0001:010:004:002])"},
      // The image cannot hold every required text: whichever it lacks, the
      // message names none it plainly holds.
      {"fewer texts than required", {"game.cxt"}, kExampleCompiled, referenceFor({{1, 10, 5, 2}, {4, 3, 3, 2}}),
       "\n FATAL Error: GAME.CXT holds 3 texts, too few for GAME.REF, which requires texts from 1 to 4"},
      {"one text where two are required", {"game.cxt"}, std::string("\x03\0Hi\0", 5),
       referenceFor({{1, 10, 10, 2}, {2, 10, 10, 2}}),
       "\n FATAL Error: GAME.CXT holds 1 text, too few for GAME.REF, which requires texts from 1 to 2"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    if (!c.compiled.empty()) folder.write("game.cxt", c.compiled);
    if (!c.reference.empty()) folder.write("game.ref", c.reference);
    // Taken after the inputs are written, so that the comparison at the end catches a file the
    // refused run adds or removes.
    std::set<std::string> before = folder.entries();
    RunResult run = unkvat(folder, c.arguments);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.errors, toolLines(c.errors)) << c.what;
    // Holds even where the first text is good and a later one is refused: no part of a source may
    // come out before the error.
    EXPECT_EQ(run.output, "") << c.what;
    EXPECT_EQ(folder.entries(), before) << c.what;
  }
}

TEST(Unkvat, TheExamplesGoThrough) {
  ScratchFolder folder;
  // Copies are used because kvat writes its output beside the source, and the examples folder must
  // stay as it is.
  for (const char* name : {"demo.txt", "demo.ref"}) fs::copy_file(fs::path(EXAMPLES_FOLDER) / name, folder.path() / name);
  ASSERT_EQ(runTool(KVAT_PROGRAM, {"demo.txt"}, folder.path()).status, 0);
  const std::string compiled = folder.read("DEMO.CXT");
  RunResult withReference = unkvat(folder, {"demo.cxt"});
  EXPECT_EQ(withReference.status, 0);
  // The printed source keeps the numbers of demo.ref, so it must compile against that same file.
  EXPECT_EQ(compileBack(withReference.output, folder.read("demo.ref")), compiled);
  // demo.ref is still in the folder and is ignored here; compileBack() has kvatref make a
  // reference for the new numbers, and the bytes must still agree.
  RunResult alone = unkvat(folder, {"--no-ref", "demo.cxt"});
  EXPECT_EQ(alone.status, 0);
  EXPECT_EQ(compileBack(alone.output, ""), compiled);
}

}  // namespace
