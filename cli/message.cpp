#include "cli/message.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace {

void writeNumber(ByteSink& sink, long long value, int width, unsigned base = 10) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  char digits[24];
  std::size_t count = 0;
  // Work on the magnitude as unsigned so that the smallest value is safe.
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  do {
    digits[count++] = kDigits[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);
  char text[48];
  std::size_t length = 0;
  if (value < 0) text[length++] = '-';
  for (std::size_t shown = count + length; shown < static_cast<std::size_t>(width) && length < 24; ++shown) {
    text[length++] = '0';
  }
  while (count > 0) text[length++] = digits[--count];
  sink.write({text, length});
}

// The console as a sink.
class ConsoleSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override { consoleWrite(bytes.data(), bytes.size()); }
};

// After sendMessagesAsLines: the program that leads each message; null for
// the console form.
bool asLines = false;
const char* linesProgram = nullptr;  // null: the words as they are
MessageLineForm linesForm = nullptr;

constexpr std::string_view kFatalWords = " FATAL Error:";

// The line being gathered: a console message may end its line in pieces
// (the LF that leads the next line ends it).
std::string openLine;
bool lineOpen = false;

// Writes the gathered line, if any, in the lines' form: a fatal error reads
// "PROGRAM: error: ...". An empty line is left out.
void closeLine() {
  if (!lineOpen) return;
  lineOpen = false;
  std::string_view line = openLine;
  if (line.empty()) return;
  bool fatal = line.starts_with(kFatalWords);
  if (fatal && linesProgram != nullptr) {
    line.remove_prefix(kFatalWords.size());
    while (line.starts_with(' ')) line.remove_prefix(1);
  }
  std::string out;
  if (linesForm != nullptr) {
    linesForm(linesProgram, line, fatal, out);
  } else {
    if (fatal && linesProgram != nullptr) out.append(linesProgram).append(": error: ");
    out.append(line).push_back('\n');
  }
  consoleWrite(out.data(), out.size());
  openLine.clear();
}

// Takes one console message into the lines: each LF ends the line before it.
void gatherLines(std::string_view message) {
  while (!message.empty()) {
    if (message.front() == '\n') {
      closeLine();
      message.remove_prefix(1);
      lineOpen = true;
      continue;
    }
    std::size_t end = message.find('\n');
    openLine.append(message.substr(0, end));
    lineOpen = true;
    message = end == std::string_view::npos ? std::string_view() : message.substr(end);
  }
}

// formatMessage's work, one piece at a time.
void formatPieces(BufferedSink& sink, const char* format, MessageArgs args) {
  const MessageArg* next = args.begin();
  const char* literal = format;
  const char* p = format;
  while (*p != '\0') {
    if (*p != '%') {
      const char* percent = std::strchr(p, '%');
      p = percent != nullptr ? percent : p + std::strlen(p);
      continue;
    }
    if (p > literal) sink.write({literal, static_cast<std::size_t>(p - literal)});
    ++p;
    if (*p == '%') {
      sink.write("%");
      literal = ++p;
      continue;
    }
    int width = 0;
    while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
    char conversion = *p;
    if (conversion != '\0') ++p;
    literal = p;
    if (next == args.end()) continue;
    const MessageArg& arg = *next++;
    if (conversion == 's') {
      if (arg.text != nullptr) sink.write(arg.text);
    } else if (conversion == 'd') {
      writeNumber(sink, arg.number, width);
    } else if (conversion == 'X') {
      writeNumber(sink, arg.number, width, 16);
    }
  }
  if (p > literal) sink.write({literal, static_cast<std::size_t>(p - literal)});
}

}  // namespace

void BufferedSink::write(std::string_view bytes) {
  if (fill_ + bytes.size() > block_.size()) {
    flush();
    if (bytes.size() > block_.size()) {
      out_.write(bytes);
      return;
    }
  }
  std::memcpy(block_.data() + fill_, bytes.data(), bytes.size());
  fill_ += bytes.size();
}

void BufferedSink::flush() {
  if (fill_ > 0) out_.write({block_.data(), fill_});
  fill_ = 0;
}

void formatMessage(ByteSink& sink, const char* format, MessageArgs args) {
  // The pieces of one message gathered, so that the sink is called once for
  // a message of ordinary length rather than once per piece. Left as it is,
  // the block costs nothing until bytes arrive.
  char block[512];
  BufferedSink gathered(block, sink);
  formatPieces(gathered, format, args);
  gathered.flush();
}

namespace {

// The copy that the messages printed are also kept in; null: none.
std::string* messageCopy = nullptr;
// Where the messages printed are held instead; null: none.
std::string* messageHold = nullptr;

}  // namespace

MessageCopy::MessageCopy() : outer_(messageCopy) { messageCopy = &text_; }

MessageCopy::~MessageCopy() { messageCopy = outer_; }

MessageHold::MessageHold() : outer_(messageHold) { messageHold = &text_; }

MessageHold::~MessageHold() {
  // What the run was told stands, even when it ends in its failure.
  try {
    print();
  } catch (const std::bad_alloc&) {
    end();
  }
}

void MessageHold::end() {
  if (!holding_) return;
  holding_ = false;
  messageHold = outer_;
}

void MessageHold::print() {
  end();
  if (text_.empty()) return;
  std::string held = std::move(text_);
  text_.clear();
  printMessage("%s", {held.c_str()});
}

void MessageHold::drop() {
  end();
  text_.clear();
}

void printMessage(const char* format, MessageArgs args) {
  if (messageHold != nullptr) {
    StringSink hold(*messageHold);
    formatMessage(hold, format, args);
    return;
  }
  if (messageCopy != nullptr) {
    StringSink copy(*messageCopy);
    formatMessage(copy, format, args);
  }
  if (asLines) {
    std::string message;
    StringSink gathered(message);
    formatMessage(gathered, format, args);
    gatherLines(message);
  } else {
    ConsoleSink console;
    formatMessage(console, format, args);
  }
  consoleEndMessage();
}

void sendMessagesAsLines(const char* program, MessageLineForm form) {
  asLines = true;
  linesProgram = program;
  linesForm = form;
  consoleUseStream(ConsoleStream::standardError);
  consoleUsePlainLineFeeds();
}

void finishMessageLines() {
  if (asLines) closeLine();
}
