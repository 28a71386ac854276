#include "compiler/source_texts.h"

#include <algorithm>
#include <string>

#include "compiler/compilation_pass.h"
#include "compiler/line_reader.h"
#include "compiler/source_file.h"
#include "compiler/kvat_diagnostics.h"
#include "compiler/reference_file.h"
#include "compiler/tool_support.h"

namespace {

// Gathers the texts of a pass with the comment lines above each.
class Collector final : public PassObserver {
 public:
  explicit Collector(SourceTexts& texts) : texts_(texts) {}

  void comment(const LineSeen& line) override {
    // A blank line parts the comments above a header from those before them.
    if (blankLine(line)) {
      comments_.clear();
      commentCut_.clear();
      return;
    }
    // A longer line comes condensed: its first bytes whole, then one that
    // stands for the rest, which is no part of the comment.
    bool cut = line.lineLength > kKeptLineLength;
    comments_.emplace_back(line.line, cut ? kKeptLineLength : line.lineLength);
    commentCut_.push_back(cut);
  }

  void header(const HeaderSeen& seen) override {
    SourceText text;
    text.header = seen.header;
    text.headerLine = seen.line.lineNumber;
    text.headerLineBytes.assign(seen.line.line, seen.line.lineLength);
    text.comments.swap(comments_);
    text.commentCut.swap(commentCut_);
    texts_.texts.push_back(std::move(text));
  }

  void text(const TextSeen& seen) override {
    SourceText& text = texts_.texts.back();
    const std::uint8_t* image = texts_.image.data();
    text.bytes.assign(reinterpret_cast<const char*>(image) + seen.begin, seen.end - seen.begin);
    comments_.clear();
    commentCut_.clear();
  }

 private:
  static bool blankLine(const LineSeen& line) {
    for (std::size_t i = 0; i < line.lineLength; ++i) {
      if (line.line[i] != ' ' && line.line[i] != '\t') return false;
    }
    return true;
  }

  SourceTexts& texts_;
  std::vector<std::string> comments_;  // the comment lines since the last blank line
  std::vector<bool> commentCut_;
};

}  // namespace

bool readSourceTexts(const char* sourceName, bool withReference, SourceTexts& texts, DiagnosticSink* sink) {
  texts = SourceTexts{};
  texts.image.assign(kTextImageSize, 0);
  Collector collector(texts);
  KvatDiagnostics console;
  PassSetup setup;
  setup.sourceName = sourceName;
  setup.table = withReference ? &texts.table : nullptr;
  setup.observer = &collector;
  setup.sink = sink != nullptr ? sink : &console;
  std::optional<std::uint16_t> size =
      compileSourceFile(texts.image, setup, withReference ? ReferenceFile::loaded : ReferenceFile::ignored);
  if (!size) return false;
  if (withReference && !checkAllTextsFound(texts.table, *setup.sink)) return false;
  texts.imageSize = *size;
  // The table is handed on for passes of their own.
  texts.table.forgetFound();
  return true;
}

bool readNamedSource(char* name, bool withReference, SourceTexts& texts, const SourceDiagnostics& diagnostics) {
  // The name as typed, before the run upper-cases it.
  std::string shown = diagnostics.displayName != nullptr ? diagnostics.displayName : name;
  RunName runName;
  runName.take(name);
  if (!runName.accept(NameRules{})) return false;
  StyledDiagnostics findings(diagnostics.style, {diagnostics.program, runName.name(), shown.c_str(), true});
  return readSourceTexts(runName.name(), withReference, texts, &findings);
}

const SourceText* findSourceText(const SourceTexts& texts, int number) {
  auto found = std::lower_bound(texts.texts.begin(), texts.texts.end(), number,
                                [](const SourceText& text, int wanted) { return text.header.textNumber < wanted; });
  return found != texts.texts.end() && found->header.textNumber == number ? &*found : nullptr;
}
