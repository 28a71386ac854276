#include "compiler/source_texts.h"

#include <algorithm>

#include "compiler/compilation_pass.h"
#include "compiler/line_reader.h"
#include "compiler/reference_file.h"
#include "compiler/tool_support.h"

namespace {

struct Collector {
  SourceTexts* texts;
  std::vector<std::string> comments;  // the comment lines since the last blank line
  std::vector<bool> commentCut;
};

bool blankLine(const LineSeen& line) {
  for (std::size_t i = 0; i < line.lineLength; ++i) {
    if (line.line[i] != ' ' && line.line[i] != '\t') return false;
  }
  return true;
}

void collectComment(void* context, const LineSeen& line) {
  auto& collector = *static_cast<Collector*>(context);
  // A blank line parts the comments above a header from those before them.
  if (blankLine(line)) {
    collector.comments.clear();
    collector.commentCut.clear();
    return;
  }
  // A longer line comes condensed: its first bytes whole, then one that
  // stands for the rest, which is no part of the comment.
  bool cut = line.lineLength > kKeptLineLength;
  collector.comments.emplace_back(line.line, cut ? kKeptLineLength : line.lineLength);
  collector.commentCut.push_back(cut);
}

void collectHeader(void* context, const HeaderSeen& seen) {
  auto& collector = *static_cast<Collector*>(context);
  SourceText text;
  text.header = seen.header;
  text.headerLine = seen.line.lineNumber;
  text.headerLineBytes.assign(seen.line.line, seen.line.lineLength);
  text.comments.swap(collector.comments);
  text.commentCut.swap(collector.commentCut);
  collector.texts->texts.push_back(std::move(text));
}

void collectText(void* context, const TextSeen& seen) {
  auto& collector = *static_cast<Collector*>(context);
  SourceText& text = collector.texts->texts.back();
  const std::uint8_t* image = collector.texts->image.data();
  text.bytes.assign(reinterpret_cast<const char*>(image) + seen.begin, seen.end - seen.begin);
  collector.comments.clear();
  collector.commentCut.clear();
}

// Without a reference file every header in the table's range is taken.
bool takeHeader(void*, const TextHeader& header, const char* sourceName, std::int64_t lineNumber) {
  return headerNumberInTable(header, sourceName, lineNumber);
}

}  // namespace

bool readSourceTexts(const char* sourceName, bool withReference, SourceTexts& texts) {
  texts = SourceTexts{};
  texts.image.assign(kTextImageSize, 0);
  Collector collector{&texts, {}, {}};
  PassHooks hooks;
  hooks.context = &collector;
  hooks.comment = collectComment;
  hooks.header = collectHeader;
  hooks.text = collectText;
  if (!withReference) hooks.checkHeader = takeHeader;
  PassOptions options;
  options.loadReference = withReference;
  options.writeErrorLog = false;
  options.table = &texts.table;
  options.hooks = &hooks;
  std::uint16_t size = compileSource(sourceName, texts.image.data(), kTextImageSize, options);
  if (size == kPassFailed) return false;
  if (withReference && !checkAllTextsFound(texts.table)) return false;
  texts.imageSize = size;
  // The table is handed on for passes of their own.
  texts.table.forgetFound();
  return true;
}

bool readNamedSource(char* name, bool withReference, SourceTexts& texts) {
  RunName runName;
  runName.take(name);
  if (!runName.accept(NameRules{})) return false;
  return readSourceTexts(runName.name(), withReference, texts);
}

const SourceText* findSourceText(const SourceTexts& texts, int number) {
  auto found = std::lower_bound(texts.texts.begin(), texts.texts.end(), number,
                                [](const SourceText& text, int wanted) { return text.header.textNumber < wanted; });
  return found != texts.texts.end() && found->header.textNumber == number ? &*found : nullptr;
}
