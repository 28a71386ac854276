#include "preview_reading.h"

#include <string>

#include "cli/tool_support.h"
#include "core/line_reader.h"
#include "core/source_format.h"
#include "files/reference_file.h"
#include "files/source_file.h"
#include "report/kvat_diagnostics.h"

namespace {

// A line's bytes less its trailing blanks.
std::string_view trimmed(std::string_view line) { return line.substr(0, withoutTrailingBlanks(line)); }

// Gathers what the pass sees and finds into a Preview: each text with the
// comment lines above it and its lines; after an error that abandoned a
// text, the lines up to its closing line as lines the pass holds to no limit of it.
class Gatherer final : public PassObserver, public DiagnosticSink {
 public:
  // `forward`, when given, hears every finding too; `transcoder`, when
  // given, turned the text lines into the code page.
  Gatherer(Preview& preview, DiagnosticSink* forward, LineTranscoder* transcoder = nullptr)
      : preview_(preview), forward_(forward), transcoder_(transcoder) {}

  void comment(const LineSeen& line) override {
    if (tailOpen_) {
      std::string_view kept = trimmed(line.line.substr(0, kKeptLineLength));
      bool closing = endsInEndMark(kept);
      if (closing) kept.remove_suffix(kEndMarkLength);
      PreviewLine tail;
      tail.sourceLine = line.lineNumber;
      tail.content.assign(kept);
      tail.chars = static_cast<long>(kept.size());
      tail.checked = false;
      preview_.texts.back().original.lines.push_back(std::move(tail));
      if (closing) tailOpen_ = false;
      return;
    }
    // A blank line parts the comments above a header from those before them.
    std::string_view kept = line.line.substr(0, kKeptLineLength);
    if (kept.find_first_not_of(" \t") == std::string_view::npos) {
      comments_.clear();
      return;
    }
    comments_.emplace_back(kept);
  }

  void header(const HeaderSeen& seen) override {
    tailOpen_ = false;
    PreviewText text;
    text.header = seen.header;
    text.headerLine = seen.line.lineNumber;
    text.headerLineBytes.assign(seen.line.line);
    text.comments.swap(comments_);
    preview_.texts.push_back(std::move(text));
  }

  void bodyLine(const BodyLineSeen& seen) override {
    std::string_view kept = trimmed(seen.line.line);
    lastLineClosed_ = endsInEndMark(kept);
    PreviewLine line;
    line.sourceLine = seen.line.lineNumber;
    std::size_t length = seen.contentLength < kept.size() ? seen.contentLength : kept.size();
    if (length > kKeptLineLength) length = kKeptLineLength;
    line.content.assign(seen.line.line.substr(0, length));
    line.chars = static_cast<long>(seen.contentLength);
    preview_.texts.back().original.lines.push_back(std::move(line));
  }

  void text(const TextSeen& seen) override {
    PreviewSide& side = preview_.texts.back().original;
    side.chars = seen.chars;
    side.how = seen.how;
    tailOpen_ = seen.how == TextEnd::abandoned && !lastLineClosed_;
    comments_.clear();
  }

  void report(const Diagnostic& diagnostic) override {
    if (forward_ != nullptr) forward_->report(diagnostic);
    PreviewFinding finding;
    finding.code = diagnostic.code;
    finding.severity = diagnostic.severity;
    finding.line = diagnostic.line;
    finding.column = diagnostic.column;
    finding.textLine = diagnostic.textLine;
    finding.found = diagnostic.found;
    finding.allowed = diagnostic.allowed;
    finding.text = preview_.written;
    StringSink message(finding.message);
    formatDiagnostic(diagnostic, DiagnosticForm::console, message);
    while (!finding.message.empty() && (finding.message.front() == '\n' || finding.message.front() == ' ')) {
      finding.message.erase(0, 1);
    }
    if (diagnostic.severity == Severity::fatal) preview_.fatal = true;
    if (diagnostic.code == DiagnosticCode::fileUnopenable || diagnostic.code == DiagnosticCode::fileUnreadable ||
        diagnostic.code == DiagnosticCode::tooManyRecords) {
      unread_ = true;
    }
    // A line outside a text that the pass refuses ends the lines of an
    // abandoned text.
    if (diagnostic.textLine == 0) tailOpen_ = false;
    if (diagnostic.code == DiagnosticCode::notInCodePage || diagnostic.code == DiagnosticCode::invalidUtf8) {
      keepUnconverted(diagnostic);
    }
    PreviewText* text = textOf(diagnostic);
    if (text != nullptr) {
      text->original.findings.push_back(std::move(finding));
    } else {
      preview_.elsewhere.push_back(std::move(finding));
    }
  }

  bool unread() const { return unread_; }

 private:
  // The text a finding arises in: one of a text's lines (or its missing
  // end) names the text that is open.
  PreviewText* textOf(const Diagnostic& diagnostic) {
    if (diagnostic.textLine == 0) return nullptr;
    for (auto text = preview_.texts.rbegin(); text != preview_.texts.rend(); ++text) {
      if (text->header.textNumber == diagnostic.textNumber) return &*text;
    }
    return nullptr;
  }

  // A text line the code page cannot hold, which the pass shows no
  // observer: kept up to its fault, in the code page, among its text's
  // lines (or, in an abandoned text, its unchecked ones).
  void keepUnconverted(const Diagnostic& diagnostic) {
    if (transcoder_ == nullptr || preview_.texts.empty()) return;
    std::string_view written = diagnostic.quoted;
    std::string_view kept = trimmed(written);
    bool closing = endsInEndMark(kept);
    std::size_t fault = diagnostic.byteColumn > 0 ? static_cast<std::size_t>(diagnostic.byteColumn - 1) : 0;
    std::string_view converted;
    std::size_t taken = 0;
    TranscodeFailure failure;
    PreviewLine line;
    line.sourceLine = diagnostic.line;
    // The bytes before the fault are whole characters the code page holds.
    if (transcoder_->transcode(written.substr(0, fault < written.size() ? fault : written.size()), false, converted,
                               taken, failure)) {
      line.content.assign(converted.substr(0, kKeptLineLength));
    }
    line.chars = static_cast<long>(line.content.size());
    line.checked = !tailOpen_;
    preview_.texts.back().original.lines.push_back(std::move(line));
    if (tailOpen_) {
      if (closing) tailOpen_ = false;
    } else {
      lastLineClosed_ = closing;
    }
  }

  Preview& preview_;
  DiagnosticSink* forward_;
  LineTranscoder* transcoder_;
  std::vector<std::string> comments_;  // the comment lines since the last blank line
  bool tailOpen_ = false;              // the lines of an abandoned text follow
  bool lastLineClosed_ = false;        // the last body line ended in "[End]"
  bool unread_ = false;                // a file could not be read
};

}  // namespace

bool readPreview(const char* sourceName, LineTranscoder* transcoder, Preview& preview, DiagnosticSink& sink,
                 SourceTexts& texts, bool& clean) {
  preview = Preview{};
  preview.sourceName = sourceName;
  // A source in UTF-8 keeps its comments, and the lines its findings quote,
  // as written.
  if (transcoder != nullptr) preview.written = MessageText::utf8;
  std::string referenceName(sourceName);
  referenceFileName(sourceName, referenceName.data());
  ReferenceFile reference = nameTaken(referenceName.c_str()) ? ReferenceFile::loaded : ReferenceFile::ignored;
  Gatherer gatherer(preview, &sink, transcoder);
  SourceReading reading;
  reading.sink = &gatherer;
  reading.alsoSeeing = &gatherer;
  reading.transcoder = transcoder;
  clean = readSourceTexts(sourceName, reference, texts, reading);
  if (gatherer.unread()) return false;
  // A source read to its end with errors has its missing texts told too.
  if (!clean && reference == ReferenceFile::loaded && !preview.fatal) checkAllTextsFound(texts.table, gatherer);
  clean = clean && preview.clean();
  return true;
}

void readPreviewBytes(const char* sourceName, std::string_view bytes, Preview& preview,
                      LineTranscoder* transcoder) {
  preview = Preview{};
  preview.sourceName = sourceName;
  if (transcoder != nullptr) preview.written = MessageText::utf8;
  std::vector<std::uint8_t> image(kTextImageSize, 0);
  Gatherer gatherer(preview, nullptr, transcoder);
  PassSetup setup;
  setup.transcoder = transcoder;
  setup.sourceName = sourceName;
  setup.observer = &gatherer;
  setup.sink = &gatherer;
  compileSourceBytes(bytes, image, setup);
}

namespace {

// A text's bytes as the lines of its box, each a line of its own.
PreviewSide sideOf(std::string_view bytes) {
  PreviewSide side;
  std::size_t start = 0;
  while (true) {
    std::size_t feed = bytes.find('\n', start);
    std::string_view line = bytes.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
    PreviewLine kept;
    kept.content.assign(line.substr(0, kKeptLineLength));
    kept.chars = static_cast<long>(line.size());
    side.lines.push_back(std::move(kept));
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  side.chars = static_cast<int>(bytes.size());
  side.how = TextEnd::closed;
  return side;
}

PreviewFinding findingOf(const TranslationFinding& told) {
  PreviewFinding finding;
  finding.code = told.code;
  finding.severity = told.severity;
  finding.column = told.column;
  finding.textLine = told.textLine;
  finding.found = told.found;
  finding.allowed = told.allowed;
  finding.message = told.message;
  finding.text = MessageText::utf8;
  return finding;
}

PreviewText* textNumbered(Preview& preview, int number) {
  for (PreviewText& text : preview.texts) {
    if (text.header.textNumber == number) return &text;
  }
  return nullptr;
}

}  // namespace

void addPoTranslation(Preview& preview, const char* poName, const Translation& translation) {
  // A translation ended by a fault of the whole file has no texts to count.
  if (!translation.texts.empty()) preview.translationName = poName;
  for (const TranslatedText& translated : translation.texts) {
    PreviewText* text = textNumbered(preview, translated.number);
    if (text == nullptr) continue;
    PreviewTranslation& side = text->translation.emplace();
    switch (translated.standing) {
      case EntryStanding::empty: side.state = EntryState::none; break;
      case EntryStanding::translated: side.state = EntryState::translated; break;
      case EntryStanding::fuzzy: side.state = EntryState::fuzzy; break;
      case EntryStanding::untranslated: side.state = EntryState::untranslated; break;
    }
    side.shown = translated.origin != TextOrigin::original;
    side.poLine = translated.poLine;
    side.header = text->header;
    side.side = sideOf(translated.wasChecked ? translated.checked : translated.bytes);
  }
  for (const TranslationFinding& told : translation.findings) {
    PreviewText* text = told.number >= 0 ? textNumbered(preview, told.number) : nullptr;
    if (text != nullptr && text->translation) {
      text->translation->side.findings.push_back(findingOf(told));
    } else {
      preview.elsewhere.push_back(findingOf(told));
    }
  }
}

void addTranslationMessage(Preview& preview, Severity severity, std::string message) {
  PreviewFinding finding;
  finding.severity = severity;
  finding.message = std::move(message);
  finding.text = MessageText::utf8;
  preview.elsewhere.push_back(std::move(finding));
}

void addSourceTranslation(Preview& preview, const char* name, Preview&& translated) {
  preview.translationName = name;
  if (translated.fatal) preview.fatal = true;
  for (PreviewFinding& finding : translated.elsewhere) preview.elsewhere.push_back(std::move(finding));
  for (PreviewText& text : preview.texts) {
    PreviewTranslation& side = text.translation.emplace();
    side.header = text.header;
    side.state = text.original.lines.size() == 1 && text.original.lines[0].content.empty() ? EntryState::none
                                                                                          : EntryState::untranslated;
    side.side = text.original;
    side.side.findings.clear();
  }
  for (PreviewText& theirs : translated.texts) {
    PreviewText* text = textNumbered(preview, theirs.header.textNumber);
    if (text == nullptr) {
      PreviewFinding finding;
      finding.severity = Severity::error;
      finding.line = theirs.headerLine;
      finding.message = std::string(name) + "(" + std::to_string(theirs.headerLine) + "): text " +
                        std::to_string(theirs.header.textNumber) + " is no text of " + preview.sourceName +
                        "; take it out, or add it to " + preview.sourceName;
      finding.text = MessageText::utf8;
      preview.elsewhere.push_back(std::move(finding));
      continue;
    }
    PreviewTranslation& side = *text->translation;
    side.state = EntryState::translated;
    side.shown = true;
    side.poLine = theirs.headerLine;
    side.header = theirs.header;
    side.side = std::move(theirs.original);
    const TextHeader& mine = text->header;
    if (mine.maxChars != side.header.maxChars || mine.maxLineLength != side.header.maxLineLength ||
        mine.maxLines != side.header.maxLines) {
      PreviewFinding finding;
      finding.severity = Severity::warning;
      finding.line = theirs.headerLine;
      finding.message = std::string(name) + "(" + std::to_string(theirs.headerLine) + "): warning: its header " +
                        theirs.headerLineBytes + " gives other limits than " + text->headerLineBytes + " in " +
                        preview.sourceName + "; the box is drawn to its own";
      side.side.findings.push_back(std::move(finding));
    }
  }
}
