/*
 * Compares the exact bytes that the line, header and comment writers append to a string. Each test
 * runs a table of cases, each with a fresh string, so a mismatch belongs to one case.
 */
#include "files/source_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {


TEST(SourceWriter, EveryLineEndsInCrLf) {
  struct Case {
    std::string line;
    std::string written;
  };
  // A CR that ends the line is kept and followed by the line's own CR LF. The 199 and 200 byte
  // cases show that writeSourceLine does not cut, unlike writeCommentLine.
  const Case cases[] = {
      {"", "\r\n"},
      {"Hello", "Hello\r\n"},
      {"ends in CR\r", "ends in CR\r\r\n"},
      {std::string(200, 'a'), std::string(200, 'a') + "\r\n"},
      {std::string(199, 'a') + "\r", std::string(199, 'a') + "\r\r\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    StringSink sink(out);
    writeSourceLine(sink, c.line);
    EXPECT_EQ(out, c.written) << c.line.size();
  }
}

TEST(SourceWriter, HeaderLinesFillTheirColumns) {
  struct Case {
    TextHeader header;
    const char* written;
  };
  // A minus sign takes one of the three columns, so -5 is written as -05 and -99 just fits.
  const Case cases[] = {
      {{12, 80, 40, 4}, "[0012:080:040:004]\r\n"},
      {{0, 0, 0, 0}, "[0000:000:000:000]\r\n"},
      {{1999, 999, -99, -5}, "[1999:999:-99:-05]\r\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    StringSink sink(out);
    writeHeaderLine(sink, c.header);
    EXPECT_EQ(out, c.written);
  }
}

TEST(SourceWriter, CommentLinesStayOneCommentLine) {
  struct Case {
    const char* format;
    const char* argument;
    std::string written;
  };
  // The second case starts like a header and gets a leading blank; in the third, LF, CR and ESC
  // each become '?'.
  const Case cases[] = {
      {"Source of %s", "DEMO.CXT", "Source of DEMO.CXT\r\n"},
      {"%s", "[0001:010:010:001] in a name", " [0001:010:010:001] in a name\r\n"},
      {"Source of %s", "A\nB\rC\x1b", "Source of A?B?C?\r\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    StringSink sink(out);
    writeCommentLine(sink, c.format, {c.argument});
    EXPECT_EQ(out, c.written);
  }
  std::string out;
  const std::string longName(300, 'n');
  StringSink sink(out);
  writeCommentLine(sink, "Source of %s", {longName.c_str()});
  // The 300 byte name must be cut, yet the line still has to end in CR LF.
  EXPECT_LT(out.size(), 200u);
  EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
}

}  // namespace
