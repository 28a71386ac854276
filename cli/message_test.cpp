/*
 * Checks the text that formatMessage builds for given arguments, and the order in which held
 * messages reach a surrounding copy.
 */
#include "cli/message.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string format(const char* text, MessageArgs args) {
  std::string out;
  StringSink sink(out);
  formatMessage(sink, text, args);
  return out;
}

TEST(Message, FormatsTheConversionsOfTheMessages) {
  struct Case {
    const char* format;
    MessageArgs args;
    const char* expected;
  };
  // The sign counts toward the width: -5 under %03d gives "-05", while -1234 is already wider and
  // gets no zeros.
  const Case cases[] = {
      {"\n %s(%d): Error: x", {"NAME.TXT", 7}, "\n NAME.TXT(7): Error: x"},
      {"[%04d:%03d:%03d:%03d]", {12, 80, 40, 4}, "[0012:080:040:004]"},
      {"[%04d]", {12345}, "[12345]"},
      {"%03d|%04d", {-5, -5}, "-05|-005"},
      {"%03d", {-1234}, "-1234"},
      {"%d", {0}, "0"},
      {"%d", {-32768}, "-32768"},
      {"%d", {3000000000LL}, "3000000000"},
      {"%d", {static_cast<std::uint16_t>(65002)}, "65002"},
      {"U+%04X", {0xE9}, "U+00E9"},
      {"0x%02X", {0x7}, "0x07"},
      {"%X", {0x10FFFF}, "10FFFF"},
      {"100%% %s", {"done"}, "100% done"},
      {"no args %s %d.", {}, "no args  ."},
      {"", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(format(c.format, c.args), c.expected) << c.format;
}

TEST(Message, TextsAreCopiedWhole) {
  // 5000 bytes outgrow formatMessage's 512-byte block, so the name goes straight to the sink, once
  // the "<" held before it has been flushed.
  std::string longName(5000, 'N');
  EXPECT_EQ(format("<%s>", {longName.c_str()}), "<" + longName + ">");
}

// Held messages are told after those printed meanwhile, once; dropped ones
// never; those still held when the hold ends, then.
TEST(Message, AHoldTellsItsMessagesAfterTheOthers) {
  // The copy receives a message when it is printed, not while it is held, so its text shows the
  // order of printing.
  MessageCopy copy;
  {
    MessageHold later;
    printMessage("\nfirst %s", {"held"});
    later.end();
    printMessage("\nsecond", {});
    EXPECT_EQ(copy.text(), "\nsecond");
    later.print();
    // The first print emptied the hold, so this one must add nothing.
    later.print();
  }
  EXPECT_EQ(copy.text(), "\nsecond\nfirst held");
  {
    MessageHold dropped;
    printMessage("\nnever", {});
    dropped.drop();
  }
  {
    MessageHold ending;
    printMessage("\nat its end", {});
  }
  EXPECT_EQ(copy.text(), "\nsecond\nfirst held\nat its end");
}

}  // namespace
