#include "translation_compiler.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "charset/charset.h"
#include "charset/source_charset.h"
#include "charset/unicode.h"
#include "cli/command_line.h"
#include "cli/message.h"
#include "cli/tool_support.h"
#include "core/compilation_pass.h"
#include "core/limit_words.h"
#include "core/source_format.h"
#include "files/product_file.h"
#include "files/reference_file.h"
#include "files/source_file.h"
#include "files/source_writer.h"
#include "platform/console.h"
#include "platform/signals.h"
#include "report/kvat_diagnostics.h"
#include "report/run_diagnostics.h"

namespace {

const ProgramAbout kPo2kvat = {
    "po2kvat",
    "\nusage: po2kvat --template NAME.TXT [--template-charset CHARSET]"
    "\n               [--template-source-charset ENC] [--charset CHARSET]"
    "\n               [--source-charset ENC] [--use-fuzzy] [--transliterate] [-o FILE] LANG.PO"
    "\n       writes a source of the texts of NAME.TXT with the translations of LANG.PO,"
    "\n       in CHARSET (default CP437), that compiles against NAME.REF; in UTF-8 with"
    "\n       --source-charset UTF-8; on the standard output unless -o names a file."
    "\n       NAME.TXT is read in --template-charset and --template-source-charset, else"
    "\n       as LANG.PO's header says, else as the source written"};

// The lines of a text: split at its line feeds (a text that ends in one has
// an empty last line).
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

// A piece of outside text in a message: its first line, at most 40 bytes,
// quoted (see quotedText).
std::string excerpt(const std::string& text) {
  return quotedText(std::string_view(text).substr(0, text.find('\n')), 40);
}

// Where a broken limit is, for the finding kept of its message.
struct LimitAt {
  DiagnosticCode code;
  int textLine;
  int column;
  long found;
  long allowed;
};

// Prints one message about text `number` (-1: none) and keeps it in
// `findings`.
void tellTo(std::vector<TranslationFinding>& findings, int number, Severity severity, const char* format,
            MessageArgs args, const LimitAt* limit = nullptr) {
  printMessage(format, args);
  TranslationFinding finding;
  finding.number = number;
  finding.severity = severity;
  if (limit != nullptr) {
    finding.code = limit->code;
    finding.textLine = limit->textLine;
    finding.column = limit->column;
    finding.found = limit->found;
    finding.allowed = limit->allowed;
  }
  StringSink words(finding.message);
  formatMessage(words, format, args);
  std::size_t lead = finding.message.find_first_not_of('\n');
  finding.message.erase(0, lead == std::string::npos ? finding.message.size() : lead);
  findings.push_back(std::move(finding));
}

// The template as messages name it.
const char* shownTemplate(const TranslationOptions& options) {
  return options.shownTemplate != nullptr ? options.shownTemplate : options.templateName;
}

struct Work {
  const SourceTexts& templateTexts;
  const TranslationOptions& options;
  const char* templateCharset;  // the code page the template is read in
  std::string poCharset;        // as the PO file's header names it
  bool poInUtf8 = true;
  bool sameCodePage = false;    // the template's and the one written
  CharsetConverter toUtf8;      // from the PO file's charset, unless that is UTF-8
  CharsetConverter toCharset;   // from UTF-8 to the charset written
  CharsetConverter fromCharset;  // back, for the replacements shown
  CharsetConverter fromTemplate;  // from the template's charset to UTF-8
  bool failed = false;
  // A fuzzy entry not taken is held to the same rules, its faults told as
  // warnings, so that a reviewer sees them before taking it.
  bool onlyWarn = false;
  // Where the messages about the text at hand point: the PO file, at the
  // line of the entry's msgstr where it has one ("de.po:18").
  std::string place;
  std::vector<TranslationFinding>& findings;  // every message told
  // A source written in UTF-8 is read back through kvat's own conversion.
  SourceCharset written{};
};

void tell(Work& work, int number, Severity severity, const char* format, MessageArgs args,
          const LimitAt* limit = nullptr) {
  tellTo(work.findings, number, severity, format, args, limit);
}

// Points the messages that follow at `entry` (nullptr: at the PO file).
void pointAt(Work& work, const PoEntry* entry) {
  work.place = work.options.poName;
  if (entry != nullptr && entry->msgstrLine > 0) {
    work.place += ':';
    work.place += std::to_string(entry->msgstrLine);
  }
}

// One message about text `number` of the PO file: "de.po: text 0012: ...".
[[gnu::format(printf, 4, 5)]] void tellAboutText(Work& work, bool error, int number, const char* format, ...) {
  char what[768];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(what, sizeof what, format, args);
  va_end(args);
  // The gnu form leads with the kind, as editors read it.
  bool kindFirst = messagesNameTheirKind();
  if (error && work.onlyWarn) {
    tell(work, number, Severity::warning,
         kindFirst ? "\n%s: warning: text %04d: fuzzy, so not taken: %s"
                   : "\n%s: text %04d: warning: fuzzy, so not taken: %s",
         {work.place.c_str(), number, what});
    return;
  }
  if (error) {
    tell(work, number, Severity::error, "\n%s: %stext %04d: %s", {work.place.c_str(), errorKindWords(), number, what});
  } else {
    tell(work, number, Severity::warning, kindFirst ? "\n%s: warning: text %04d: %s" : "\n%s: text %04d: warning: %s",
         {work.place.c_str(), number, what});
  }
  if (error) work.failed = true;
}

// The place of the byte at `offset` of UTF-8 `text`: its line and its
// column in characters, both from 1.
struct TextPlace {
  int line = 1;
  int column = 1;
};

TextPlace placeOf(const std::string& text, std::size_t offset) {
  TextPlace place;
  for (std::size_t i = 0; i < offset; ++i) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      ++place.line;
      place.column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      ++place.column;
    }
  }
  return place;
}

// A character as messages show it: itself and its code point, "’ (U+2019)",
// or the code point alone where showing it would not be one visible character.
std::string shownCharacter(std::string_view character, std::int32_t codePoint) {
  std::string name = codePointName(codePoint).text;
  // Blanks and marks that combine with the character before them show as
  // nothing, or as something else, on their own.
  bool invisible = codePoint == ' ' || codePoint == 0xA0 || (codePoint >= 0x300 && codePoint <= 0x36F) ||
                   (codePoint >= 0x2000 && codePoint <= 0x200F) || (codePoint >= 0x2028 && codePoint <= 0x202F) ||
                   codePoint == 0x205F || codePoint == 0x3000 || codePoint == 0xFEFF;
  if (invisible || quotedText(character) != character) return name;
  return std::string(character) + " (" + name + ")";
}

// A replacement (UTF-8) as messages show it: a blank as "a blank", one
// character as shownCharacter does, several as they are.
std::string shownReplacement(const std::string& replacement) {
  if (replacement == " ") return "a blank";
  std::size_t length = 0;
  std::int32_t codePoint = decodeUtf8(replacement.data(), replacement.size(), length);
  if (length == replacement.size() && codePoint >= 0) return shownCharacter(replacement, codePoint);
  return replacement;
}

// Where the text comes from, as a message about a character of it says.
enum class TextKind : std::uint8_t { translation, original };

// `text` (UTF-8) in the charset written. Each character it cannot hold is
// told with its place, and with the close one iconv's transliteration
// offers, which --transliterate writes instead (with a warning). False when
// any was told as an error; `bytes` then holds '?' for each.
bool encodeText(Work& work, int number, TextKind kind, const std::string& text, std::string& bytes) {
  bytes.clear();
  bool exact = true;
  std::size_t at = 0;
  const char* charset = work.options.charset;
  while (at < text.size()) {
    std::string piece;
    std::size_t failedAt = 0;
    bool whole = work.toCharset.convert(text.data() + at, text.size() - at, piece, failedAt);
    bytes += piece;
    if (whole) break;
    std::size_t where = at + failedAt;
    if (where >= text.size()) {
      tellAboutText(work, true, number, "cannot be written exactly in %s", charset);
      return false;
    }
    std::size_t length = 0;
    std::int32_t codePoint = decodeUtf8(text.data() + where, text.size() - where, length);
    std::string_view character(text.data() + where, length);
    std::string replacement;  // in the charset written
    std::string replacementShown;
    if (transliterate(charset, character, replacement)) {
      if (work.fromCharset.convert(replacement.data(), replacement.size(), replacementShown, failedAt)) {
        replacementShown = shownReplacement(replacementShown);
      } else {
        replacement.clear();
      }
    }
    TextPlace place = placeOf(text, where);
    std::string shown = shownCharacter(character, codePoint);
    const char* of = kind == TextKind::original ? " of the untranslated original" : "";
    if (!replacement.empty() && work.options.transliterate) {
      tellAboutText(work, false, number, "line %d, column %d%s: %s has no character in %s; written as %s", place.line,
                    place.column, of, shown.c_str(), charset, replacementShown.c_str());
      bytes += replacement;
    } else {
      std::string advice = kind == TextKind::original ? "translate the text" : "write another character";
      if (!replacement.empty()) {
        advice = kind == TextKind::original
                     ? "translate the text, or run with --transliterate to write " + replacementShown + " for it"
                     : "write " + replacementShown + " instead, or run with --transliterate";
      }
      tellAboutText(work, true, number, "line %d, column %d%s: %s has no character in %s; %s", place.line,
                    place.column, of, shown.c_str(), charset, advice.c_str());
      bytes += '?';
      exact = false;
    }
    at = where + length;
  }
  return exact;
}

// The translation of text `number` in UTF-8; false after a message when it
// is no text of the PO file's charset.
bool decodeTranslation(Work& work, int number, const std::string& translation, std::string& text) {
  std::size_t failedAt = 0;
  if (work.poInUtf8) {
    text = translation;
  } else if (!work.toUtf8.convert(translation.data(), translation.size(), text, failedAt)) {
    tellAboutText(work, true, number, "byte %zu of the translation is no character in %s", failedAt + 1,
                  work.poCharset.c_str());
    return false;
  }
  if (!validUtf8(text.data(), text.size(), failedAt)) {
    tellAboutText(work, true, number, "byte %zu of the translation is no UTF-8", failedAt + 1);
    return false;
  }
  // An editor may write "u" and a combining U+0308 where the code page
  // has one "ü".
  std::string composed;
  if (!composeUtf8(text, composed)) {
    tellAboutText(work, true, number, "not enough memory to compose its characters");
    return false;
  }
  text = std::move(composed);
  return true;
}

// The template's text `original` in UTF-8; false after a message when the
// template's charset has no character for one of its bytes.
bool decodeOriginal(Work& work, const SourceText& original, std::string& text) {
  std::size_t failedAt = 0;
  if (work.fromTemplate.convert(original.bytes.data(), original.bytes.size(), text, failedAt)) return true;
  if (failedAt >= original.bytes.size()) failedAt = original.bytes.size() - 1;
  int line = 1;
  for (std::size_t i = 0; i < failedAt; ++i) line += original.bytes[i] == '\n' ? 1 : 0;
  tellAboutText(work, true, original.header.textNumber,
                "line %d of %s: byte 0x%02X has no character in %s; name the template's code page with "
                "--template-charset",
                line, shownTemplate(work.options), static_cast<unsigned>(static_cast<unsigned char>(original.bytes[failedAt])),
                work.templateCharset);
  return false;
}

// True when the entry's msgid is the text of `original` (`originalText`, in
// UTF-8): a gettext program looks a translation up by its msgid, so one of
// another msgid is not this text's until msgmerge says so.
bool msgidIsTheText(Work& work, const std::string& originalText, const PoEntry& entry) {
  if (work.poInUtf8) return entry.original == originalText;
  std::string msgid;
  std::size_t failedAt = 0;
  return work.toUtf8.convert(entry.original.data(), entry.original.size(), msgid, failedAt) && msgid == originalText;
}

// True when the translation may be a text at all: no more characters than
// a compiled file holds. Measured before anything else, so that a
// translation of millions of lines costs no more than reading it. False
// after a message.
bool holdsWithinAText(Work& work, int number, const PoEntry& entry) {
  // A character takes at most 4 bytes in any charset a PO file is in.
  const std::string& text = entry.translation;
  std::size_t characters = 0;
  if (text.size() > kTextImageSize) {
    for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    if (!work.poInUtf8) characters = text.size();
  }
  if (characters <= kTextImageSize) return true;
  tellAboutText(work, true, number, "the translation has %zu characters, more than a compiled file holds (%d)",
                characters, static_cast<int>(kTextImageSize));
  return false;
}

// gettext's own check (msgfmt -c): a translation begins and ends in a line
// feed exactly where its msgid does. False after a message.
bool sameLineFeedsAtTheEnds(Work& work, int number, const PoEntry& entry) {
  const std::string& msgid = entry.original;
  const std::string& msgstr = entry.translation;
  bool msgidBegins = !msgid.empty() && msgid.front() == '\n';
  bool msgstrBegins = !msgstr.empty() && msgstr.front() == '\n';
  bool msgidEnds = !msgid.empty() && msgid.back() == '\n';
  bool msgstrEnds = !msgstr.empty() && msgstr.back() == '\n';
  bool same = true;
  if (msgidBegins != msgstrBegins) {
    tellAboutText(work, true, number, msgidBegins ? "the msgid begins with a line feed and the translation does not; add it"
                                                  : "the translation begins with a line feed and the msgid does not; take it out");
    same = false;
  }
  if (msgidEnds != msgstrEnds) {
    tellAboutText(work, true, number, msgidEnds ? "the msgid ends in a line feed and the translation does not; add it"
                                                : "the translation ends in a line feed and the msgid does not; take it out");
    same = false;
  }
  return same;
}

// One message about the PO file's text that is not about one text's own
// words: "de.po: text 0012 has 5 lines, at most 4".
void tellLimit(Work& work, int number, const std::string& words, const LimitAt& limit) {
  if (work.onlyWarn) {
    tell(work, number, Severity::warning, "\n%s: warning: fuzzy, so not taken: %s", {work.place.c_str(), words.c_str()},
         &limit);
    return;
  }
  tell(work, number, Severity::error, "\n%s: %s%s", {work.place.c_str(), errorKindWords(), words.c_str()}, &limit);
  work.failed = true;
}

// Holds the text `bytes` (as the charset written lays it) against every
// limit of its header, each fault told with its exact numbers. False after
// a message for each.
bool checkLimits(Work& work, const TextHeader& header, const std::string& bytes) {
  int number = header.textNumber;
  bool held = true;
  long long lineLimit = header.maxLineLength < kMaxSourceLine ? header.maxLineLength : kMaxSourceLine;
  long long lines = 1;
  std::size_t start = 0;
  while (true) {
    std::size_t feed = bytes.find('\n', start);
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

// What the pass makes of one text's body: what it sees, and each finding
// other than a limit (which checkLimits tells) in the translator's words.
class BodyCheck final : public PassObserver, public DiagnosticSink {
 public:
  BodyCheck(Work& work, int number, std::size_t lines) : work_(work), number_(number), contents(lines, 0) {}

  void bodyLine(const BodyLineSeen& line) override {
    if (line.textLine >= 1 && static_cast<std::size_t>(line.textLine) <= contents.size()) {
      contents[static_cast<std::size_t>(line.textLine - 1)] = line.contentLength;
    }
  }

  void text(const TextSeen& text) override {
    linesBegun = text.lines;
    closed = text.how == TextEnd::closed;
  }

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
        tellAboutText(work_, true, number_, "longer than a compiled file holds");
        break;
      default:
        errorTold = true;
        tellAboutText(work_, true, number_, "line %d does not compile as written", diagnostic.textLine);
        break;
    }
  }

 private:
  Work& work_;
  int number_;

 public:
  std::vector<std::size_t> contents;  // the content the pass kept of each line
  bool errorTold = false;
  bool limitFound = false;
  int linesBegun = 0;
  bool closed = false;
};

// Holds the text `bytes` against the limits of `original` and checks with
// the pass that every line comes back as written. False after a message.
bool checkText(Work& work, const SourceText& original, const std::string& bytes, std::vector<std::uint8_t>& image) {
  int number = original.header.textNumber;
  bool held = checkLimits(work, original.header, bytes);
  std::vector<std::string> lines = textLines(bytes);
  // A CR is almost always left over from line ends of another system.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find('\r') != std::string::npos) {
      tellAboutText(work, true, number, "line %zu holds a carriage return (CR)", i + 1);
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
      tellAboutText(work, true, number, "line %zu ends in %s, which would end the text there", line, kEndMark);
      return false;
    }
    if (check.contents[line - 1] != lines[line - 1].size()) {
      tellAboutText(work, true, number, "line %zu ends in a blank, which kvat drops", line);
      return false;
    }
  }
  if (!held) return false;
  bool same = laid && *laid == bytes.size() + 1 &&
              std::memcmp(image.data(), bytes.data(), bytes.size()) == 0 && image[bytes.size()] == 0;
  if (!same) {
    tellAboutText(work, true, number, "does not compile as written");
    return false;
  }
  return true;
}

// The entries of the catalog by the number of the text they name; warns of
// those that name none, and of those with plural forms.
std::map<int, const PoEntry*> entriesByText(Work& work, const PoCatalog& catalog) {
  std::map<int, const PoEntry*> entries;
  const char* poName = work.options.poName;
  for (const PoEntry& entry : catalog.entries) {
    if (entry.obsolete) continue;
    pointAt(work, &entry);
    if (!entry.hasContext) {
      tell(work, -1, Severity::warning,
           "\n%s: warning: the entry \"%s\" has no msgctxt, so it names no text; it is left out",
           {poName, excerpt(entry.original).c_str()});
      continue;
    }
    const std::string& context = entry.context;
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
      tellAboutText(work, false, number, "the text is empty in %s and stays empty; the entry is left out",
                    shownTemplate(work.options));
      continue;
    }
    if (entry.plural) {
      tellAboutText(work, false, number, "an entry with plural forms, which a text cannot take; it is left out");
      continue;
    }
    if (!entries.emplace(number, &entry).second) {
      tellAboutText(work, true, number, "more than one entry names this text");
    }
  }
  return entries;
}

// Checks the whole source written with the pass, against the template's
// reference records: every text as said.
class SourceCheck final : public PassObserver, public DiagnosticSink {
 public:
  SourceCheck(const std::vector<TranslatedText>& texts, const std::uint8_t* image) : texts_(texts), image_(image) {}

  void text(const TextSeen& seen) override {
    if (next >= texts_.size()) {
      differs = true;
      return;
    }
    const TranslatedText& text = texts_[next++];
    std::size_t size = static_cast<std::size_t>(seen.end - seen.begin);
    if (text.number != seen.header.textNumber || seen.how != TextEnd::closed || size != text.bytes.size() ||
        std::memcmp(image_ + seen.begin, text.bytes.data(), size) != 0) {
      differs = true;
    }
  }

  void report(const Diagnostic& diagnostic) override {
    if (diagnostic.severity == Severity::warning) return;
    if (diagnostic.code == DiagnosticCode::imageFull) {
      imageFull = true;
    } else {
      differs = true;
    }
  }

 private:
  const std::vector<TranslatedText>& texts_;
  const std::uint8_t* image_;

 public:
  std::size_t next = 0;  // the text the pass is to finish next, in the order written
  bool imageFull = false;
  bool differs = false;
};

bool checkSource(Work& work, const Translation& translation, std::vector<std::uint8_t>& image) {
  // A template read without its reference file (kvatview's) took any
  // header: so does the source written.
  bool heldToRecords = work.templateTexts.reference == ReferenceFile::loaded;
  ReferenceTable table = work.templateTexts.table;
  SourceCheck check(translation.texts, image.data());
  PassSetup setup;
  setup.sourceName = work.options.templateName;
  setup.table = heldToRecords ? &table : nullptr;
  setup.observer = &check;
  setup.sink = &check;
  if (work.options.encoding == SourceEncoding::utf8) setup.transcoder = &work.written;
  std::optional<std::uint16_t> laid = compileSourceBytes(translation.source, image, setup);
  KvatDiagnostics console;
  if (check.imageFull) {
    tell(work, -1, Severity::error, "\n%s: %sthe translated texts do not fit the %d bytes of a compiled file",
                 {work.options.poName, errorKindWords(), kTextImageSize});
    return false;
  }
  if (!laid || check.differs || check.next != translation.texts.size() ||
      (heldToRecords && !checkAllTextsFound(table, console))) {
    tell(work, -1, Severity::error, "\n%s: %sthe source written would not compile into the texts translated",
                 {work.options.poName, errorKindWords()});
    return false;
  }
  return true;
}

// gettext's own format check (msgfmt -c's) of an entry marked c-format:
// the program passes the translation to printf with the msgid's arguments,
// so a directive dropped, added or of another type prints garbage or
// crashes. False after a message for each reason the library gives.
bool formatsMatch(Work& work, int number, const PoEntry& entry) {
  std::string problem;
  if (formatMatches(entry, problem)) return true;
  std::size_t start = 0;
  while (start <= problem.size()) {
    std::size_t end = problem.find('\n', start);
    if (end == std::string::npos) end = problem.size();
    std::string reason = quotedText(std::string_view(problem).substr(start, end - start));
    tellAboutText(work, true, number, "c-format: %s; give the translation the msgid's directives", reason.c_str());
    start = end + 1;
  }
  return false;
}

bool poCharsetIsUtf8(const std::string& charset) {
  // No charset, or the template's placeholder, is ASCII, which UTF-8 holds.
  return charset.empty() || charset == "CHARSET" || sameCharsetName(charset.c_str(), "UTF-8") ||
         sameCharsetName(charset.c_str(), "ASCII");
}

// True when a PO file said to be in the single-byte `charset` is UTF-8:
// its non-ASCII bytes, at least one, all of UTF-8's sequences.
bool utf8UnderSingleByteHeader(const PoCatalog& catalog) {
  if (!singleByteCharset(catalog.charset.c_str())) return false;
  bool found = false;
  auto holds = [&](const std::string& text) {
    for (char c : text) {
      if (static_cast<unsigned char>(c) >= 0x80) {
        if (!nonAsciiIsUtf8(text.data(), text.size())) return false;
        found = true;
        return true;
      }
    }
    return true;
  };
  if (!holds(catalog.header)) return false;
  for (const PoEntry& entry : catalog.entries) {
    if (!holds(entry.context) || !holds(entry.original) || !holds(entry.translation)) return false;
  }
  return found;
}

// The charset the template is read in, and false after a message when the
// PO header names it wrongly.
bool templateCharsetOf(const PoCatalog& catalog, const TranslationOptions& options, const char*& charset,
                       std::vector<TranslationFinding>& findings) {
  charset = options.charset;
  if (options.templateCharset != nullptr) {
    charset = options.templateCharset;
  } else if (!catalog.sourceCodePage.empty()) {
    if (charsetNameFault(catalog.sourceCodePage.c_str()) != CharsetNameFault::none) {
      tellTo(findings, -1, Severity::error,
             "\n%s: %sthe header's %s \"%s\" names no code page; fix it, or name the template's with "
                   "--template-charset",
                   {options.poName, errorKindWords(), kSourceCodePageField,
                    quotedText(catalog.sourceCodePage, 40).c_str()});
      return false;
    }
    charset = catalog.sourceCodePage.c_str();
  }
  return true;
}

// A comment or header line of the template, line `lineNumber`, in the
// charset written: a character that has none there is written as the close
// one iconv offers, else as '?', each with a warning, since the line is the
// writer's note and no text of the program.
std::string carriedLine(Work& work, int number, long long lineNumber, const std::string& bytes) {
  bool fromUtf8 = work.options.templateEncoding == SourceEncoding::utf8;
  bool toUtf8 = work.options.encoding == SourceEncoding::utf8;
  if (fromUtf8 == toUtf8 && (fromUtf8 || work.sameCodePage)) return bytes;
  std::string text;
  std::size_t failedAt = 0;
  if (fromUtf8 && !validUtf8(bytes.data(), bytes.size(), failedAt)) {
    tell(work, number, Severity::warning,
         messagesNameTheirKind() ? "\n%s:%d: warning: byte %d of the line is no UTF-8; the line is copied as it stands"
                                 : "\n%s(%d): warning: byte %d of the line is no UTF-8; the line is copied as it stands",
         {shownTemplate(work.options), lineNumber, static_cast<long long>(failedAt + 1)});
    return bytes;
  }
  if (fromUtf8) {
    text = bytes;
  } else if (!work.fromTemplate.convert(bytes.data(), bytes.size(), text, failedAt)) {
    // The gnu form places the template's line as editors read it.
    tell(work, number, Severity::warning,
         messagesNameTheirKind()
                     ? "\n%s:%d: warning: byte %d of the line has no character in %s; the line is copied as it stands"
                     : "\n%s(%d): warning: byte %d of the line has no character in %s; the line is copied as it stands",
                 {shownTemplate(work.options), lineNumber, static_cast<long long>(failedAt + 1), work.templateCharset});
    return bytes;
  }
  // UTF-8 holds every character.
  if (toUtf8) return text;
  std::string carried;
  std::size_t at = 0;
  while (at < text.size()) {
    std::string piece;
    bool whole = work.toCharset.convert(text.data() + at, text.size() - at, piece, failedAt);
    carried += piece;
    if (whole) break;
    std::size_t where = at + failedAt;
    if (where >= text.size()) break;
    std::size_t length = 0;
    std::int32_t codePoint = decodeUtf8(text.data() + where, text.size() - where, length);
    std::string replacement;
    std::string shown = "?";
    std::size_t ignored = 0;
    if (!transliterate(work.options.charset, std::string_view(text.data() + where, length), replacement) ||
        !work.fromCharset.convert(replacement.data(), replacement.size(), shown, ignored)) {
      replacement.assign(1, '?');
      shown.assign(1, '?');
    }
    tell(work, number, Severity::warning,
         messagesNameTheirKind()
                     ? "\n%s:%d: warning: %s has no character in %s; the translated source has %s there"
                     : "\n%s(%d): warning: %s has no character in %s; the translated source has %s there",
                 {shownTemplate(work.options), lineNumber,
                  shownCharacter(std::string_view(text.data() + where, length), codePoint).c_str(),
                  work.options.charset, shownReplacement(shown).c_str()});
    carried += replacement;
    at = where + length;
  }
  return carried;
}

}  // namespace

bool translateCatalog(const SourceTexts& templateTexts, const PoCatalog& catalog, const TranslationOptions& options,
                      Translation& translation) {
  translation = Translation{};
  const char* templateCharset = nullptr;
  if (!templateCharsetOf(catalog, options, templateCharset, translation.findings)) return false;
  Work work{templateTexts, options, templateCharset, catalog.charset, true, false, {}, {}, {}, {}, false, false, {},
            translation.findings};
  pointAt(work, nullptr);
  if (!work.toCharset.open("UTF-8", options.charset) || !work.fromCharset.open(options.charset, "UTF-8")) {
    tell(work, -1, Severity::fatal, "\n FATAL Error: unknown charset %s", {options.charset});
    return false;
  }
  if (!work.fromTemplate.open(templateCharset, "UTF-8")) {
    tell(work, -1, Severity::fatal, "\n FATAL Error: unknown charset %s", {quotedText(templateCharset, 40).c_str()});
    return false;
  }
  work.sameCodePage = sameCharsetName(templateCharset, options.charset);
  work.poInUtf8 = poCharsetIsUtf8(catalog.charset);
  if (!work.poInUtf8 && !work.toUtf8.open(catalog.charset.c_str(), "UTF-8")) {
    tell(work, -1, Severity::error, "\n%s: %sthe charset %s of its header is unknown",
                 {options.poName, errorKindWords(), excerpt(catalog.charset).c_str()});
    return false;
  }
  if (!work.poInUtf8 && utf8UnderSingleByteHeader(catalog)) {
    tell(work, -1, Severity::error,
         "\n%s: %sthe header says %s, but the file is UTF-8; fix the header or convert it with msgconv",
                 {options.poName, errorKindWords(), excerpt(catalog.charset).c_str()});
    return false;
  }
  std::map<int, const PoEntry*> entries = entriesByText(work, catalog);
  pointAt(work, nullptr);

  std::vector<std::uint8_t> image(kTextImageSize);
  TranslationStatistics& statistics = translation.statistics;
  for (const SourceText& original : templateTexts.texts) {
    int number = original.header.textNumber;
    TranslatedText text;
    text.number = number;
    text.origin = TextOrigin::original;
    auto found = entries.find(number);
    const PoEntry* entry = found != entries.end() ? found->second : nullptr;
    pointAt(work, entry);
    std::string originalText;
    bool originalRead = decodeOriginal(work, original, originalText);
    bool hasTranslation = entry != nullptr && !entry->translation.empty();
    bool fuzzy = hasTranslation && entry->fuzzy;
    if (hasTranslation && originalRead && !msgidIsTheText(work, originalText, *entry)) {
      tellAboutText(work, false, number,
                    "the msgid is not the text of %s; the translation counts as fuzzy until msgmerge brings %s "
                    "up to date",
                    shownTemplate(options), options.poName);
      fuzzy = true;
    }
    // msgmerge's guess from the translation of another text is that text's:
    // what it kept of the entry's making names another context, or none.
    bool guessed = hasTranslation && entry->fuzzy && (entry->hasPreviousContext || entry->hasPreviousMsgid) &&
                   (!entry->hasPreviousContext || entry->previousContext != entry->context);
    text.poLine = entry != nullptr ? entry->msgstrLine : 0;
    text.standing = original.bytes.empty() ? EntryStanding::empty
                    : !hasTranslation      ? EntryStanding::untranslated
                    : fuzzy                ? EntryStanding::fuzzy
                                           : EntryStanding::translated;
    switch (text.standing) {
      case EntryStanding::empty: break;
      case EntryStanding::translated: ++statistics.translated; break;
      case EntryStanding::fuzzy: ++statistics.fuzzy; break;
      case EntryStanding::untranslated: ++statistics.untranslated; break;
    }
    if (guessed && options.useFuzzy && !entry->hasPreviousContext) {
      tellAboutText(work, false, number,
                    "the fuzzy translation is msgmerge's guess from an entry of no text (#| msgid without "
                    "#| msgctxt), which is never taken; the original is written until a translator checks the entry "
                    "and takes out its fuzzy flag");
    } else if (guessed && options.useFuzzy) {
      tellAboutText(work, false, number,
                    "the fuzzy translation is msgmerge's guess from text %s (#| msgctxt \"%s\"), which is never "
                    "taken; the original is written until a translator checks the entry and takes out its fuzzy "
                    "flag",
                    excerpt(entry->previousContext).c_str(), excerpt(entry->previousContext).c_str());
    }
    bool take = hasTranslation && !guessed && (!fuzzy || options.useFuzzy);
    bool hold = hasTranslation && !guessed && fuzzy && !options.useFuzzy;
    bool translationFailed = false;
    if (take || hold) {
      work.onlyWarn = hold;
      std::string translated;
      std::string bytes;
      bool fine = holdsWithinAText(work, number, *entry);
      if (fine) {
        fine = sameLineFeedsAtTheEnds(work, number, *entry);
        fine = formatsMatch(work, number, *entry) && fine;
        if (decodeTranslation(work, number, entry->translation, translated)) {
          fine = encodeText(work, number, TextKind::translation, translated, bytes) && fine;
          // Every fault of the text is told in one run: its limits too.
          fine = checkText(work, original, bytes, image) && fine;
          text.checked = bytes;
          text.wasChecked = true;
        } else {
          fine = false;
        }
      }
      work.onlyWarn = false;
      if (take && fine) {
        text.origin = fuzzy ? TextOrigin::fuzzyTranslation : TextOrigin::translation;
        text.bytes = std::move(bytes);
      }
      translationFailed = take && !fine;
    }
    if (text.origin == TextOrigin::original && !translationFailed) {
      if (work.sameCodePage) {
        text.bytes = original.bytes;
      } else if (originalRead) {
        encodeText(work, number, TextKind::original, originalText, text.bytes);
      }
    }
    translation.texts.push_back(std::move(text));
  }
  pointAt(work, nullptr);
  if (work.failed) return false;

  StringSink source(translation.source);
  bool inUtf8 = options.encoding == SourceEncoding::utf8;
  if (inUtf8 && work.written.open(options.charset, "UTF-8") != SourceCharsetChoice::utf8) {
    tell(work, -1, Severity::fatal, "\n FATAL Error: unknown charset %s", {options.charset});
    return false;
  }
  writeCommentLine(source, inUtf8 ? "Texts of %s with the translations of %s, in UTF-8 for %s"
                                  : "Texts of %s with the translations of %s, in %s",
                   {shownName(options.templateName), shownName(options.poName), options.charset});
  for (std::size_t i = 0; i < templateTexts.texts.size(); ++i) {
    const SourceText& original = templateTexts.texts[i];
    const std::string& body = translation.texts[i].bytes;
    writeSourceLine(source, "");
    for (std::size_t k = 0; k < original.comments.size(); ++k) {
      long long lineNumber = original.headerLine - static_cast<long long>(original.comments.size() - k);
      std::string comment = carriedLine(work, original.header.textNumber, lineNumber, original.comments[k]);
      writeSourceLine(source, comment);
    }
    std::string headerLine = carriedLine(work, original.header.textNumber, original.headerLine, original.headerLineBytes);
    writeSourceLine(source, headerLine);
    if (!inUtf8) {
      writeTextLines(source, body);
      continue;
    }
    // Every byte of a text came from a character, or was read as one.
    std::string text;
    std::size_t failedAt = 0;
    if (!work.fromCharset.convert(body.data(), body.size(), text, failedAt)) {
      tellAboutText(work, true, original.header.textNumber, "byte %zu has no character in %s", failedAt + 1,
                    options.charset);
      return false;
    }
    writeTextLines(source, text);
  }
  return checkSource(work, translation, image);
}

namespace {

void printStatistics(const char* poName, const TranslationStatistics& statistics) {
  printMessage(statistics.translated == 1 ? "\n%s: %d translated message" : "\n%s: %d translated messages",
               {poName, statistics.translated});
  if (statistics.fuzzy > 0) {
    printMessage(statistics.fuzzy == 1 ? ", %d fuzzy translation" : ", %d fuzzy translations", {statistics.fuzzy});
  }
  if (statistics.untranslated > 0) {
    printMessage(statistics.untranslated == 1 ? ", %d untranslated message" : ", %d untranslated messages",
                 {statistics.untranslated});
  }
  printMessage(".", {});
}

// False after a message when a code page option names none a run can take.
bool charsetOptionTaken(const ToolOption& option) {
  if (!option.given) return true;
  switch (charsetNameFault(option.value)) {
    case CharsetNameFault::none:
      return true;
    case CharsetNameFault::empty:
      printMessage("\npo2kvat: %s names no code page; give one, such as CP437", {option.name});
      return false;
    case CharsetNameFault::suffix:
      printMessage("\npo2kvat: %s %s: a code page's name has no '/' (iconv's //TRANSLIT or //IGNORE); "
                   "--transliterate writes close characters, and nothing is ever left out",
                   {option.name, quotedText(option.value, 40).c_str()});
      return false;
  }
  return false;
}

// po2kvat's options, by name.
struct TranslationCompilerOptions {
  TranslationCompilerOptions() = default;
  TranslationCompilerOptions(const TranslationCompilerOptions&) = delete;
  TranslationCompilerOptions& operator=(const TranslationCompilerOptions&) = delete;

  ToolOption all[10] = {{"--template", true},       {"--charset", true},
                        {"--use-fuzzy", false},     {"-o", true},
                        {"--template-charset", true}, {"--transliterate", false},
                        kDiagnosticsOption,         kDisplayNameOption,
                        {"--source-charset", true}, {"--template-source-charset", true}};
  ToolOption& templateName = all[0];
  ToolOption& charset = all[1];
  ToolOption& useFuzzy = all[2];
  ToolOption& output = all[3];
  ToolOption& templateCharset = all[4];
  ToolOption& transliterate = all[5];
  ToolOption& diagnostics = all[6];
  ToolOption& displayName = all[7];
  ToolOption& sourceCharset = all[8];
  ToolOption& templateSourceCharset = all[9];
};

// How the template is read: its code page and the encoding it is written
// in, each as its option says, else as the PO header's fields say (the code
// page itself where the header names only that), else as the source
// written.
struct TemplateReading {
  const char* codePage = nullptr;  // null: the header's field is no code page, which translateCatalog tells
  SourceEncoding encoding = SourceEncoding::codePage;
};

// The template's reading; false after a FATAL Error when its encoding is
// neither UTF-8 nor its code page, or a UTF-8 template has no code page to
// be read into.
bool templateReadingOf(const TranslationCompilerOptions& options, const char* poName, const PoCatalog& catalog,
                       const char* charset, SourceEncoding encoding, SourceCharset& reader,
                       TemplateReading& reading) {
  bool headerNamesPage = !catalog.sourceCodePage.empty() &&
                         charsetNameFault(catalog.sourceCodePage.c_str()) == CharsetNameFault::none;
  const char* codePage = options.templateCharset.given ? options.templateCharset.value
                         : headerNamesPage             ? catalog.sourceCodePage.c_str()
                         : catalog.sourceCodePage.empty() ? charset
                                                          : nullptr;
  const char* named = nullptr;  // the encoding named, by the option or the header
  const char* namedBy = nullptr;
  if (options.templateSourceCharset.given) {
    named = options.templateSourceCharset.value;
    namedBy = "--template-source-charset";
  } else if (!catalog.sourceEncoding.empty()) {
    named = catalog.sourceEncoding.c_str();
    namedBy = kSourceEncodingField;
  }
  reading.codePage = codePage;
  bool utf8 = named != nullptr ? sameCharsetName(named, "UTF-8")
                               : !headerNamesPage && encoding == SourceEncoding::utf8;
  if (named != nullptr && !utf8 && (codePage == nullptr || !sameCharsetName(named, codePage))) {
    if (namedBy == kSourceEncodingField) {
      printMessage("\n%s: %sthe header's %s \"%s\" is neither UTF-8 nor the template's code page; fix it, or name "
                   "the template's encoding with --template-source-charset",
                   {poName, errorKindWords(), kSourceEncodingField, quotedText(named, 40).c_str()});
    } else {
      printMessage("\n FATAL Error: --template-source-charset %s: the template is UTF-8 or in its code page %s",
                   {quotedText(named, 40).c_str(), codePage != nullptr ? codePage : "itself"});
    }
    return false;
  }
  if (!utf8) return true;
  reading.encoding = SourceEncoding::utf8;
  SourceCharsetChoice choice = codePage != nullptr ? reader.open(codePage, "UTF-8") : SourceCharsetChoice::unknownCodePage;
  if (choice != SourceCharsetChoice::utf8) {
    printMessage("\n FATAL Error: the template's code page %s: %s; name it with --template-charset",
                 {quotedText(codePage != nullptr ? codePage : catalog.sourceCodePage.c_str(), 40).c_str(),
                  sourceCharsetFault(choice)});
    return false;
  }
  return true;
}

}  // namespace

int runTranslationCompiler(int argc, char** argv) {
  TranslationCompilerOptions options;
  DiagnosedToolStart start = startDiagnosedTool(argc, argv, kPo2kvat, options.all, options.diagnostics);
  if (start.finished) return *start.finished;
  ParsedCommandLine& commandLine = start.commandLine;
  // The template is the source the diagnostics of the pass name.
  SourceDiagnostics diagnostics{start.style, kPo2kvat.name, options.displayName.given ? options.displayName.value : nullptr};
  if (commandLine.operandCount != 1 || !options.templateName.given) {
    printMessage(kPo2kvat.usage, {});
    return endRun(1);
  }
  if (!charsetOptionTaken(options.charset) || !charsetOptionTaken(options.templateCharset)) return endRun(1);
  const char* charset = options.charset.given ? options.charset.value : kDefaultCharset;
  // The source written in UTF-8 is checked as kvat reads it back; in the
  // code page, nothing is opened before the run needs it.
  SourceCharset written;
  LineTranscoder* writtenInUtf8 = nullptr;
  if (options.sourceCharset.given &&
      !takeSourceCharset(charset, options.sourceCharset.value, written, writtenInUtf8, kPo2kvat.usage)) {
    return endRun(1);
  }
  SourceEncoding encoding = writtenInUtf8 != nullptr ? SourceEncoding::utf8 : SourceEncoding::codePage;
  // "-" is the standard input, as for gettext's tools; a file named "-" is "./-".
  const char* poFile = std::strcmp(commandLine.operands[0], "-") == 0 ? nullptr : commandLine.operands[0];
  const char* poName = poFile != nullptr ? poFile : kStandardInputName;
  const char* outputName = productFileName(options.output.given ? options.output.value : nullptr);
  std::string templateName = options.templateName.value;
  // The gnu and json forms name the template as typed (or as --display-name
  // says), before the run upper-cases it.
  std::string templateTyped = options.displayName.given ? options.displayName.value : options.templateName.value;
  // Nothing is written over what the run reads.
  if ((poFile != nullptr && outputReplacesInput(outputName, poFile)) ||
      outputReplacesInput(outputName, templateName.c_str())) {
    return endRun(1);
  }

  // The PO header says how the template is read, so the PO file is read
  // first; its messages still follow the template's, and a template that
  // cannot be read is all that is told.
  PoCatalog catalog;
  MessageHold poMessages;
  bool poRead = readPoCatalog(poName, poFile, catalog);
  poMessages.end();
  SourceCharset templateReader;
  TemplateReading reading;
  // A PO file that cannot be read says nothing of the template.
  const PoCatalog unread;
  const PoCatalog& header = poRead ? catalog : unread;
  if (!templateReadingOf(options, poName, header, charset, encoding, templateReader, reading)) {
    poMessages.drop();
    return endRun(1);
  }
  SourceTexts templateTexts;
  LineTranscoder* templateTranscoder = reading.encoding == SourceEncoding::utf8 ? &templateReader : nullptr;
  if (!readNamedSource(templateName.data(), ReferenceFile::loaded, templateTexts, diagnostics, templateTranscoder)) {
    poMessages.drop();
    return endRun(1);
  }
  std::string referenceName = templateName;
  referenceFileName(templateName.c_str(), referenceName.data());
  if (outputReplacesInput(outputName, referenceName.c_str())) {
    poMessages.drop();
    return endRun(1);
  }
  poMessages.print();
  if (!poRead) return endRun(1);

  TranslationOptions translationOptions;
  translationOptions.poName = poName;
  translationOptions.templateName = templateName.c_str();
  if (start.style != DiagnosticStyle::console) translationOptions.shownTemplate = templateTyped.c_str();
  translationOptions.charset = charset;
  translationOptions.encoding = encoding;
  translationOptions.templateCharset = options.templateCharset.given ? options.templateCharset.value : nullptr;
  translationOptions.templateEncoding = reading.encoding;
  translationOptions.useFuzzy = options.useFuzzy.given;
  translationOptions.transliterate = options.transliterate.given;
  Translation translation;
  if (!translateCatalog(templateTexts, catalog, translationOptions, translation)) return endRun(1);
  Product product;
  if (!product.write(outputName, translation.source)) return endRun(1);
  printStatistics(poName, translation.statistics);
  if (!product.place()) return endRun(1);
  return endRun(0);
}
