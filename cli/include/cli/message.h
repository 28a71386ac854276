// Messages of the compiler: the few %-conversions its texts use, written to
// the console or to any other byte sink.
#pragma once

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// The message of every program of the compiler that finds no memory for a
// buffer of its run.
constexpr char kNotEnoughMemory[] = "\n FATAL Error:  not enough memory";
// A tool's product that its standard output did not take whole.
constexpr char kCantWriteStandardOutput[] = "\n FATAL Error: can't write to the standard output";

// One argument of a message: a number (for %d, %03d, %04d) or a
// NUL-terminated text (for %s).
struct MessageArg {
  MessageArg(const char* value) : text(value) {}
  template <std::integral T>
  MessageArg(T value) : number(static_cast<long long>(value)) {}

  const char* text = nullptr;
  long long number = 0;
};

using MessageArgs = std::initializer_list<MessageArg>;

// Receives bytes, piece by piece: a message's, a log's, a printed source's.
class ByteSink {
 public:
  virtual void write(std::string_view bytes) = 0;

 protected:
  ByteSink() = default;
  ByteSink(const ByteSink&) = default;
  ByteSink& operator=(const ByteSink&) = default;
  ~ByteSink() = default;
};

// A ByteSink that appends what it receives to `out`.
class StringSink final : public ByteSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  void write(std::string_view bytes) override { out_.append(bytes); }

 private:
  std::string& out_;
};

// Bytes held back in a block and handed on a block at a time: the one
// buffered writer of the programs (a message's pieces, the error log, a
// printed source).
class BufferedSink final : public ByteSink {
 public:
  // Holds up to `block.size()` bytes in `block`, then hands them to `out`.
  BufferedSink(std::span<char> block, ByteSink& out) : block_(block), out_(out) {}
  BufferedSink(const BufferedSink&) = delete;
  BufferedSink& operator=(const BufferedSink&) = delete;

  // Takes the bytes: what is held goes out first when they do not fit, and
  // a piece larger than the block goes out whole, at once.
  void write(std::string_view bytes) override;
  // Hands on what is held.
  void flush();
  // Drops what is held.
  void drop() { fill_ = 0; }

 private:
  std::span<char> block_;
  ByteSink& out_;
  std::size_t fill_ = 0;
};

// Formats `format` with `args` into `sink`. Conversions: %s, %d and %0Nd
// (at least N digits, zero-filled; a '-' counts toward the width), %X and
// %0NX the same in capital hexadecimal digits; %% is a percent sign. A
// conversion without an argument prints nothing.
void formatMessage(ByteSink& sink, const char* format, MessageArgs args);

// Prints one console message (LF as CR LF) and shows it at once on a
// terminal: on the standard output, as kvat's console, or as lines on the
// standard error after sendMessagesAsLines.
void printMessage(const char* format, MessageArgs args);

// While it lives, every message printed is also kept in `text()`, as
// formatted (each begins with the LF that leads it), so that a program can
// show them elsewhere too. The innermost copy takes them.
class MessageCopy {
 public:
  MessageCopy();
  ~MessageCopy();
  MessageCopy(const MessageCopy&) = delete;
  MessageCopy& operator=(const MessageCopy&) = delete;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::string* outer_;
};

// While it lives, every message printed is held back instead, as formatted,
// so that a run may tell what it read first after what it read next. What
// is held is printed by print(), or when it ends (unless dropped); the
// innermost hold takes the messages.
class MessageHold {
 public:
  MessageHold();
  ~MessageHold();
  MessageHold(const MessageHold&) = delete;
  MessageHold& operator=(const MessageHold&) = delete;
  // Messages print again; what was held waits for print().
  void end();
  // Ends the hold and prints what was held, once.
  void print();
  // Ends the hold and forgets what was held.
  void drop();

 private:
  std::string text_;
  std::string* outer_;
  bool holding_ = true;
};

// Writes one line of a message to `out` in a form of its own, LF ended:
// `words` without the line end, `fatal` for a fatal error (whose words then
// follow " FATAL Error: ").
using MessageLineForm = void (*)(const char* program, std::string_view words, bool fatal, std::string& out);

// Sends the messages of the rest of the run to the standard error as lines
// ending in a plain LF: the LF that leads each line of a message ends it
// instead, and no empty line is left. With a `program`, a fatal error ("
// FATAL Error: WORDS") reads "PROGRAM: error: WORDS", as build tools read
// them; null keeps the words as they are (the tools' own form). With a
// `form`, each line is written in it.
void sendMessagesAsLines(const char* program, MessageLineForm form = nullptr);

// Ends the line the messages as lines left open (a message may end its line
// in pieces): before anything else is written to the console, and at the end
// of the run.
void finishMessageLines();
