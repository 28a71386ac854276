/*
 * Pairs the entries of a PO catalog with the numbered texts of the template, then decides whether
 * a translation can stand in place of its text. entriesByText makes the pairing; the checks on a
 * PoEntry look at the translation as the PO file gives it, while checkLimits and checkText look at
 * the bytes laid for the compiled file. checkText runs checkLimits first, then compiles the same
 * bytes with a BodyCheck listening and compares the result with what went in. Messages and the
 * failed state are gathered in the TranslationWork that the functions share, and the checks answer
 * false once they have told a fault.
 */
#include "entry_checks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/compilation_pass.h"
#include "core/limit_words.h"
#include "core/source_format.h"
#include "files/source_writer.h"
#include "report/run_diagnostics.h"

namespace {

// What follows the last line feed is a line too, so n line feeds give n + 1 lines and the result
// is never empty: "a\nb\n" gives "a", "b" and "".
std::vector<std::string> textLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t feed = bytes.find('\n', start);
    if (feed == std::string::npos) break;
    lines.push_back(bytes.substr(start, feed - start));
    start = feed + 1;
  }
  lines.push_back(bytes.substr(start));
  return lines;
}

// A limit is told with the same words and numbers either way. Under onlyWarn work.failed stays as
// it was, so the caller learns of the broken limit only from the false that checkLimits returns.
void tellLimit(TranslationWork& work, int number, const std::string& words, const LimitAt& limit) {
  if (work.onlyWarn) {
    tell(work, number, Severity::warning, "\n%s: warning: fuzzy, so not taken: %s", {work.place.c_str(), words.c_str()},
         &limit);
    return;
  }
  tell(work, number, Severity::error, "\n%s: %s%s", {work.place.c_str(), errorKindWords(), words.c_str()}, &limit);
  work.failed = true;
}

// What the pass makes of one text's body: what it sees, and each finding
// other than a limit (which checkLimits tells) in the translator's words.
class BodyCheck final : public PassObserver, public DiagnosticSink {
 public:
  // A line the pass never reports keeps the length 0, which checkText takes for lost content
  // unless the line is empty.
  BodyCheck(TranslationWork& work, int number, std::size_t lines) : work_(work), number_(number), contents(lines, 0) {}

  void bodyLine(const BodyLineSeen& line) override {
    // textLine counts from 1 and the vector from 0; a number outside the text's own lines is
    // passed over, which keeps the store inside the vector.
    if (line.textLine >= 1 && static_cast<std::size_t>(line.textLine) <= contents.size()) {
      contents[static_cast<std::size_t>(line.textLine - 1)] = line.contentLength;
    }
  }

  void text(const TextSeen& text) override {
    linesBegun = text.lines;
    closed = text.how == TextEnd::closed;
  }

  // The two flags say who has told the fault: errorTold is set with a message from here,
  // limitFound without one. checkText gives up on either.
  void report(const Diagnostic& diagnostic) override {
    // A translation's line of a header's shape is laid as text when it fits.
    if (diagnostic.severity == Severity::warning) return;
    switch (diagnostic.code) {
      case DiagnosticCode::lineTooLong:
      case DiagnosticCode::textTooLong:
      case DiagnosticCode::tooManyLines:
        limitFound = true;
        break;
      case DiagnosticCode::imageFull:
        errorTold = true;
        tellAboutText(work_, Severity::error, number_, "longer than a compiled file holds", {});
        break;
      default:
        errorTold = true;
        tellAboutText(work_, Severity::error, number_, "line %d does not compile as written", {diagnostic.textLine});
        break;
    }
  }

 private:
  TranslationWork& work_;
  int number_;

 public:
  std::vector<std::size_t> contents;  // the content the pass kept of each line
  bool errorTold = false;
  bool limitFound = false;
  int linesBegun = 0;
  bool closed = false;
};

}  // namespace

// The map points into catalog.entries, so the catalog must outlive it and its entries must not
// move. Entries left out with a warning never reach the map and so cannot make a later entry for
// the same text a duplicate.
std::map<int, const PoEntry*> entriesByText(TranslationWork& work, const PoCatalog& catalog) {
  std::map<int, const PoEntry*> entries;
  const char* poName = work.options.poName;
  for (const PoEntry& entry : catalog.entries) {
    // Skipped before any message, so an obsolete entry neither warns nor counts as a second entry
    // for its text.
    if (entry.obsolete) continue;
    pointAt(work, &entry);
    if (!entry.hasContext) {
      tell(work, -1, Severity::warning,
           "\n%s: warning: the entry \"%s\" has no msgctxt, so it names no text; it is left out",
           {poName, excerpt(entry.original).c_str()});
      continue;
    }
    const std::string& context = entry.context;
    // Only four decimal digits name a text: "0012" gives 12, while "12", "+012" and "12ab" give
    // none. The test comes before atoi, which would take such strings, and it keeps the number at
    // 9999 or less.
    bool fourDigits = context.size() == 4;
    for (char c : context) fourDigits = fourDigits && c >= '0' && c <= '9';
    const SourceText* text = fourDigits ? findSourceText(work.templateTexts, std::atoi(context.c_str())) : nullptr;
    if (text == nullptr) {
      tell(work, -1, Severity::warning, "\n%s: warning: msgctxt \"%s\" names no text of %s; the entry is left out",
           {work.place.c_str(), excerpt(context).c_str(), shownTemplate(work.options)});
      continue;
    }
    int number = text->header.textNumber;
    if (text->bytes.empty()) {
      tellAboutText(work, Severity::warning, number, "the text is empty in %s and stays empty; the entry is left out", {shownTemplate(work.options)});
      continue;
    }
    if (entry.plural) {
      tellAboutText(work, Severity::warning, number, "an entry with plural forms, which a text cannot take; it is left out", {});
      continue;
    }
    // emplace leaves an entry already there in place, so after this error the map still holds the
    // first one.
    if (!entries.emplace(number, &entry).second) {
      tellAboutText(work, Severity::error, number, "more than one entry names this text", {});
    }
  }
  return entries;
}

bool holdsWithinAText(TranslationWork& work, int number, const PoEntry& entry) {
  // A character takes at most 4 bytes in any charset a PO file is in.
  const std::string& text = entry.translation;
  std::size_t characters = 0;
  // Characters are counted only when the bytes exceed the size, since a text never has more
  // characters than bytes. For a shorter one the count stays 0 and passes.
  if (text.size() > kTextImageSize) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the two bytes
    // of "ü" count once. For a PO file in another charset the number of bytes is taken instead.
    for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    if (!work.poInUtf8) characters = text.size();
  }
  if (characters <= kTextImageSize) return true;
  tellAboutText(work, Severity::error, number, "the translation has %d characters, more than a compiled file holds (%d)", {characters, static_cast<int>(kTextImageSize)});
  return false;
}

// The two ends are compared apart, so one entry can bring two messages: a msgid of "\n" both
// begins and ends in a line feed, and the translation "a" does neither. An empty string counts as
// having no line feed at either end.
bool sameLineFeedsAtTheEnds(TranslationWork& work, int number, const PoEntry& entry) {
  const std::string& msgid = entry.original;
  const std::string& msgstr = entry.translation;
  bool msgidBegins = !msgid.empty() && msgid.front() == '\n';
  bool msgstrBegins = !msgstr.empty() && msgstr.front() == '\n';
  bool msgidEnds = !msgid.empty() && msgid.back() == '\n';
  bool msgstrEnds = !msgstr.empty() && msgstr.back() == '\n';
  bool same = true;
  if (msgidBegins != msgstrBegins) {
    tellAboutText(work, Severity::error, number, msgidBegins ? "the msgid begins with a line feed and the translation does not; add it"
                                                  : "the translation begins with a line feed and the msgid does not; take it out", {});
    same = false;
  }
  if (msgidEnds != msgstrEnds) {
    tellAboutText(work, Severity::error, number, msgidEnds ? "the msgid ends in a line feed and the translation does not; add it"
                                                : "the translation ends in a line feed and the msgid does not; take it out", {});
    same = false;
  }
  return same;
}

bool formatsMatch(TranslationWork& work, int number, const PoEntry& entry) {
  std::string problem;
  if (formatMatches(entry, problem)) return true;
  std::size_t start = 0;
  // The library's reasons come in one string, parted by line feeds, and get a message apiece. With
  // <= an empty problem still passes through once, so false never comes without a message.
  while (start <= problem.size()) {
    std::size_t end = problem.find('\n', start);
    if (end == std::string::npos) end = problem.size();
    std::string reason = quotedText(std::string_view(problem).substr(start, end - start));
    tellAboutText(work, Severity::error, number, "c-format: %s; give the translation the msgid's directives", {reason.c_str()});
    start = end + 1;
  }
  return false;
}

// The three limits are measured independently, so one text can break several and have them all
// told. Lengths are in bytes.
bool checkLimits(TranslationWork& work, const TextHeader& header, const std::string& bytes) {
  int number = header.textNumber;
  bool held = true;
  // The stricter of the two limits holds. The header's own length goes to the words as well,
  // because it need not be the one that was broken.
  long long lineLimit = header.maxLineLength < kMaxSourceLine ? header.maxLineLength : kMaxSourceLine;
  long long lines = 1;
  std::size_t start = 0;
  while (true) {
    std::size_t feed = bytes.find('\n', start);
    // The last line has no line feed and ends with the bytes; it is measured before the loop is
    // left. Empty bytes count as one line of length 0, and "a\n" as two lines.
    std::size_t end = feed == std::string::npos ? bytes.size() : feed;
    auto length = static_cast<long long>(end - start);
    if (length > lineLimit) {
      LimitAt at{DiagnosticCode::lineTooLong, static_cast<int>(lines), 0, static_cast<long>(length),
                 static_cast<long>(lineLimit)};
      tellLimit(work, number, lineTooLongWords(number, lines, length, lineLimit, header.maxLineLength), at);
      held = false;
    }
    if (feed == std::string::npos) break;
    ++lines;
    start = feed + 1;
  }
  if (lines > header.maxLines) {
    FinalLineFeed final = !bytes.empty() && bytes.back() == '\n' ? FinalLineFeed::present : FinalLineFeed::absent;
    LimitAt at{DiagnosticCode::tooManyLines, header.maxLines + 1, 0, static_cast<long>(lines), header.maxLines};
    tellLimit(work, number, tooManyLinesWords(number, lines, header.maxLines, final), at);
    held = false;
  }
  auto laid = static_cast<long long>(bytes.size());
  if (laid > charBudget(header)) {
    // Placed as the pass places it: at the first character past the budget.
    auto past = static_cast<std::size_t>(charBudget(header) < 0 ? 0 : charBudget(header));
    std::size_t lineStart = bytes.rfind('\n', past == 0 ? 0 : past - 1);
    lineStart = past == 0 || lineStart == std::string::npos ? 0 : lineStart + 1;
    int line = 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(lineStart), '\n'));
    LimitAt at{DiagnosticCode::textTooLong, line, static_cast<int>(past - lineStart) + 1, static_cast<long>(laid),
               charBudget(header)};
    tellLimit(work, number, textTooLongWords(number, laid, charBudget(header)), at);
    held = false;
  }
  return held;
}

bool checkText(TranslationWork& work, const SourceText& original, const std::string& bytes, std::vector<std::uint8_t>& image) {
  int number = original.header.textNumber;
  // The verdict is kept and returned only further down, so that a text over a limit still has its
  // other faults told in the same run.
  bool held = checkLimits(work, original.header, bytes);
  std::vector<std::string> lines = textLines(bytes);
  // A CR is almost always left over from line ends of another system.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find('\r') != std::string::npos) {
      tellAboutText(work, Severity::error, number, "line %d holds a carriage return (CR)", {i + 1});
      return false;
    }
  }
  std::string body;
  StringSink bodySink(body);
  writeTextLines(bodySink, bytes);
  // Under limits that hold any text a source line can carry, the pass
  // finds what else of the text does not come back as written.
  TextHeader roomy = original.header;
  roomy.maxLineLength = kMaxSourceLine;
  roomy.maxLines = static_cast<std::int16_t>(lines.size() < 9999 ? lines.size() : 9999);
  roomy.maxChars = static_cast<std::int16_t>(9999);
  BodyCheck check(work, number, lines.size());
  std::optional<std::uint16_t> laid = compileText(roomy, body, image, &check, &check);
  if (check.errorTold) return false;
  // A line longer than a source line holds is told by checkLimits.
  if (check.limitFound) return false;
  // Every line but the last comes back whole, or the first that does not
  // is told.
  std::size_t closedAt = check.closed ? static_cast<std::size_t>(check.linesBegun) : lines.size();
  for (std::size_t line = 1; line < lines.size() && line <= closedAt; ++line) {
    if (line == closedAt) {
      tellAboutText(work, Severity::error, number, "line %d ends in %s, which would end the text there", {line, kEndMark});
      return false;
    }
    // A shorter content than the line written means something was dropped: "ab " has 3 bytes, and
    // 2 are kept. The last line is outside this loop and is covered by the comparison of the whole
    // image below.
    if (check.contents[line - 1] != lines[line - 1].size()) {
      tellAboutText(work, Severity::error, number, "line %d ends in a blank, which kvat drops", {line});
      return false;
    }
  }
  if (!held) return false;
  // The laid length includes the closing zero, so "abc" must give 4. The length is compared first,
  // so the image is read only when the pass laid a text of just that size.
  bool same = laid && *laid == bytes.size() + 1 &&
              std::memcmp(image.data(), bytes.data(), bytes.size()) == 0 && image[bytes.size()] == 0;
  if (!same) {
    tellAboutText(work, Severity::error, number, "does not compile as written", {});
    return false;
  }
  return true;
}
