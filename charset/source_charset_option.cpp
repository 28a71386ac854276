// Apart from the rest of source_charset: the command line's side.
#include "charset/source_charset.h"
#include "cli/message.h"

bool takeSourceCharset(const char* codePage, const char* source, SourceCharset& charset,
                       LineTranscoder*& transcoder, const char* usage) {
  transcoder = nullptr;
  // Only a run that names a charset opens one: the others start as fast as
  // ever.
  if (codePage == nullptr && source == nullptr) return true;
  SourceCharsetChoice choice = charset.open(codePage, source);
  if (const char* fault = sourceCharsetFault(choice)) {
    bool ofSource = choice == SourceCharsetChoice::unknownSource;
    printMessage("\n FATAL Error: %s %s: %s",
                 {ofSource ? "--source-charset" : "--charset", ofSource ? source : charset.codePageName(), fault});
    printMessage("\n", {});
    printMessage("%s", {usage});
    return false;
  }
  if (choice == SourceCharsetChoice::utf8) transcoder = &charset;
  return true;
}
