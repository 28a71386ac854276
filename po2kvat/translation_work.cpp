/*
 * Tells a translation's messages with the state held in TranslationWork. pointAt sets the place,
 * and tellAboutText puts that place before the words and adds the result to the findings. The
 * place stays as it is until the next pointAt, so call it before the messages of each entry.
 */
#include "translation_work.h"


#include "report/run_diagnostics.h"

const char* shownTemplate(const TranslationOptions& options) {
  return options.shownTemplate != nullptr ? options.shownTemplate : options.templateName;
}

void tell(TranslationWork& work, int number, Severity severity, const char* format, MessageArgs args,
          const LimitAt* limit) {
  tellTo(work.findings, number, severity, format, args, limit);
}

void pointAt(TranslationWork& work, const PoEntry* entry) {
  work.place = work.options.poName;
  if (entry != nullptr && entry->msgstrLine > 0) {
    work.place += ':';
    work.place += std::to_string(entry->msgstrLine);
  }
}

void tellAboutText(TranslationWork& work, Severity severity, int number, const char* format, MessageArgs args) {
  // The words are formatted first because they become a single %s argument below; `what` points
  // into them, so they must stay unchanged until tell returns.
  std::string words;
  StringSink sink(words);
  formatMessage(sink, format, args);
  const char* what = words.c_str();
  bool error = severity != Severity::warning;
  // The gnu form leads with the kind, as editors read it.
  bool kindFirst = messagesNameTheirKind();
  // Returning here leaves `failed` unset, so a fuzzy entry's faults don't fail the run.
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
