#include "po/source_texts.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "cli/message.h"
#include "cli/tool_support.h"
#include "core/compilation_pass.h"
#include "core/line_reader.h"
#include "files/reference_file.h"
#include "files/source_file.h"
#include "platform/files.h"
#include "platform/resolved_name.h"
#include "report/kvat_diagnostics.h"

namespace {

// Gathers the texts of a pass with the comment lines above each.
class Collector final : public PassObserver {
 public:
  Collector(SourceTexts& texts, PassObserver* also) : texts_(texts), also_(also) {}

  void comment(const LineSeen& line) override {
    if (also_ != nullptr) also_->comment(line);
    // A blank line parts the comments above a header from those before them.
    if (blankLine(line)) {
      comments_.clear();
      commentCut_.clear();
      return;
    }
    // A longer line comes condensed: its first bytes whole, then one that
    // stands for the rest, which is no part of the comment.
    bool cut = line.line.size() > kKeptLineLength;
    comments_.emplace_back(line.line.substr(0, kKeptLineLength));
    commentCut_.push_back(cut);
    texts_.linesCut = texts_.linesCut || cut;
  }

  void header(const HeaderSeen& seen) override {
    if (also_ != nullptr) also_->header(seen);
    SourceText text;
    text.header = seen.header;
    text.headerLine = seen.line.lineNumber;
    text.headerLineBytes.assign(seen.line.line);
    if (seen.line.line.size() > kKeptLineLength) texts_.linesCut = true;
    text.comments.swap(comments_);
    text.commentCut.swap(commentCut_);
    texts_.texts.push_back(std::move(text));
  }

  void bodyLine(const BodyLineSeen& seen) override {
    if (also_ != nullptr) also_->bodyLine(seen);
  }

  void text(const TextSeen& seen) override {
    if (also_ != nullptr) also_->text(seen);
    SourceText& text = texts_.texts.back();
    const std::uint8_t* image = texts_.image.data();
    text.bytes.assign(reinterpret_cast<const char*>(image) + seen.begin, seen.end - seen.begin);
    comments_.clear();
    commentCut_.clear();
  }

 private:
  static bool blankLine(const LineSeen& line) {
    for (char c : line.line) {
      if (c != ' ' && c != '\t') return false;
    }
    return true;
  }

  SourceTexts& texts_;
  PassObserver* also_;
  std::vector<std::string> comments_;  // the comment lines since the last blank line
  std::vector<bool> commentCut_;
};

// The lines of `file` numbered in `wanted` (from 1), whole, as the reader
// would hand them out were it to keep them whole: a CR before the LF
// dropped. False when the file cannot be read.
bool readWholeLines(std::FILE* file, const std::map<std::int64_t, std::string*>& wanted) {
  std::int64_t line = 1;
  auto next = wanted.begin();
  std::string current;
  bool keeping = next != wanted.end() && next->first == 1;
  char block[64 * 1024];
  std::size_t got = 0;
  auto finish = [&] {
    if (keeping) {
      if (!current.empty() && current.back() == '\r') current.pop_back();
      // The reader drops a byte-order mark that leads the file.
      if (line == 1 && current.rfind("\xEF\xBB\xBF", 0) == 0) current.erase(0, 3);
      *next->second = std::move(current);
      ++next;
    }
    current.clear();
    ++line;
    keeping = next != wanted.end() && next->first == line;
  };
  while (next != wanted.end() && (got = std::fread(block, 1, sizeof block, file)) > 0) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < got && next != wanted.end(); ++i) {
      if (block[i] != '\n') continue;
      if (keeping) current.append(block + start, i - start);
      finish();
      start = i + 1;
    }
    if (keeping && next != wanted.end()) current.append(block + start, got - start);
  }
  if (std::ferror(file)) return false;
  // The last line, without a LF after it, less the DOS end-of-file mark.
  if (keeping && next != wanted.end()) {
    if (!current.empty() && current.back() == kEndOfFileMark) current.pop_back();
    finish();
  }
  return true;
}

// Puts the lines the reader handed out cut back whole: the comments above
// each header and the header lines, which the PO tools copy.
bool restoreCutLines(const char* sourceName, SourceTexts& texts) {
  std::map<std::int64_t, std::string*> wanted;
  for (SourceText& text : texts.texts) {
    for (std::size_t i = 0; i < text.comments.size(); ++i) {
      if (!text.commentCut[i]) continue;
      wanted[text.headerLine - static_cast<std::int64_t>(text.comments.size() - i)] = &text.comments[i];
    }
    if (text.headerLineBytes.size() > kKeptLineLength) wanted[text.headerLine] = &text.headerLineBytes;
  }
  ResolvedName resolved(sourceName);
  if (!resolved.valid()) return false;
  OpenStream file(openFileForReading(resolved.get()));
  if (!file || !readWholeLines(file.get(), wanted)) return false;
  for (SourceText& text : texts.texts) text.commentCut.assign(text.comments.size(), false);
  return true;
}

}  // namespace

bool readSourceTexts(const char* sourceName, ReferenceFile reference, SourceTexts& texts,
                     const SourceReading& reading) {
  texts = SourceTexts{};
  texts.reference = reference;
  texts.image.assign(kTextImageSize, 0);
  Collector collector(texts, reading.alsoSeeing);
  KvatDiagnostics console;
  PassSetup setup;
  setup.sourceName = sourceName;
  setup.table = reference == ReferenceFile::loaded ? &texts.table : nullptr;
  setup.observer = &collector;
  setup.sink = reading.sink != nullptr ? reading.sink : &console;
  setup.transcoder = reading.transcoder;
  std::optional<std::uint16_t> size =
      compileSourceFile(texts.image, setup, reference);
  if (!size) return false;
  if (reference == ReferenceFile::loaded && !checkAllTextsFound(texts.table, *setup.sink)) return false;
  texts.imageSize = *size;
  if (texts.linesCut && !restoreCutLines(sourceName, texts)) {
    printMessage("\n FATAL Error: can't read %s again for its long lines", {sourceName});
    return false;
  }
  // The table is handed on for passes of their own.
  texts.table.forgetFound();
  return true;
}

bool readNamedSource(char* name, ReferenceFile reference, SourceTexts& texts, const SourceDiagnostics& diagnostics,
                     LineTranscoder* transcoder) {
  // The name as typed, before the run upper-cases it.
  std::string shown = diagnostics.displayName != nullptr ? diagnostics.displayName : name;
  RunName runName;
  runName.take(name);
  if (!runName.accept(NameRules{})) return false;
  StyledDiagnostics findings(diagnostics.style, {diagnostics.program, runName.name(), shown.c_str(), true});
  SourceReading reading;
  reading.sink = &findings;
  reading.transcoder = transcoder;
  return readSourceTexts(runName.name(), reference, texts, reading);
}

const SourceText* findSourceText(const SourceTexts& texts, int number) {
  auto found = std::lower_bound(texts.texts.begin(), texts.texts.end(), number,
                                [](const SourceText& text, int wanted) { return text.header.textNumber < wanted; });
  return found != texts.texts.end() && found->header.textNumber == number ? &*found : nullptr;
}
