// kvatview as a program: the form it chooses, where it writes, its status
// and its messages.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/test_support.h"

namespace {

using test_support::console;
using test_support::toolLines;
using test_support::kExampleReference;
using test_support::kExampleSource;
using test_support::referenceFor;
using test_support::RunResult;
using test_support::runTool;
using test_support::ScratchFolder;

RunResult view(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
  return runTool(KVATVIEW_PROGRAM, arguments, folder.path());
}

TEST(Kvatview, DrawsAFittingSourceAsTextOnTheStandardOutputAndWritesNothingBesideIt) {
  ScratchFolder folder;
  folder.write("GAME.TXT", kExampleSource);
  folder.write("GAME.REF", kExampleReference);
  RunResult run = view(folder, {"game.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.output.rfind("GAME.TXT: 2 texts, 2 fit, 0 need work\n", 0), 0u) << run.output;
  EXPECT_NE(run.output.find("  │Hello│\n  │World│\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
  EXPECT_EQ(folder.entries(), (std::set<std::string>{"GAME.REF", "GAME.TXT"}));
}

TEST(Kvatview, WritesAPageWhereOEndsInHtmlAndFailsWithKvatsMessagesWhenATextDoesNotFit) {
  ScratchFolder folder;
  folder.write("GAME.TXT", "[0001:010:005:002]\nHello\nWorlds![End]\n");
  folder.write("GAME.REF", referenceFor({{1, 10, 5, 2}}));
  RunResult run = view(folder, {"-o", "game.html", "GAME.TXT"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, toolLines("\n GAME.TXT(3): Error: in text 0001, line too long: Worlds![End]"));
  std::string page = folder.read("game.html");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("World<mark class=\"over\" data-from=\"6\">s!</mark>"), std::string::npos) << page;
  EXPECT_NE(page.find("GAME.TXT(3): Error: in text 0001, line too long"), std::string::npos);
}

TEST(Kvatview, FormatTextOverridesTheNameOfTheFile) {
  ScratchFolder folder;
  folder.write("GAME.TXT", kExampleSource);
  folder.write("GAME.REF", kExampleReference);
  RunResult run = view(folder, {"--format", "text", "-o", "game.html", "GAME.TXT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(folder.read("game.html").rfind("GAME.TXT: 2 texts", 0), 0u);
}

TEST(Kvatview, ShowsAHeaderTheReferenceRefusesAtItsLineWithTheTextsBeforeIt) {
  ScratchFolder folder;
  folder.write("GAME.TXT", "[0001:010:005:002]\nHi[End]\n[0003:009:003:002]\nBye[End]\n");
  folder.write("GAME.REF", kExampleReference);
  RunResult run = view(folder, {"GAME.TXT"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors, "");
  EXPECT_EQ(run.output.rfind("GAME.TXT: 1 texts, 1 fit, 0 need work\n  ! GAME.TXT(3): ", 0), 0u) << run.output;
  EXPECT_NE(run.output.find("│Hi   │"), std::string::npos);
}

TEST(Kvatview, ASourceThatCannotBeReadWritesNothing) {
  ScratchFolder folder;
  RunResult run = view(folder, {"-o", "page.html", "GAME.TXT"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, toolLines("\n FATAL Error: unable to open GAME.TXT"));
  EXPECT_TRUE(folder.entries().empty());
}

TEST(Kvatview, RefusesAnUnknownFormatOrCodePageBeforeReading) {
  ScratchFolder folder;
  folder.write("GAME.TXT", kExampleSource);
  RunResult format = view(folder, {"--format", "pdf", "GAME.TXT"});
  EXPECT_EQ(format.status, 1);
  EXPECT_EQ(format.output, "");
  EXPECT_EQ(format.errors.rfind(toolLines("\n FATAL Error: unknown format pdf: use html or text\n")), 0u) << format.errors;
  RunResult charset = view(folder, {"--charset", "NO-SUCH-PAGE", "GAME.TXT"});
  EXPECT_EQ(charset.status, 1);
  EXPECT_EQ(charset.errors, toolLines("\n FATAL Error: unknown charset NO-SUCH-PAGE"));
}

}  // namespace
