#include "compiler/product_file.h"

#include "compiler/message.h"
#include "platform/binary_output.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/replace_file.h"

bool writeProduct(const char* name, const char* bytes, std::size_t size) {
  if (name == nullptr) {
    // Messages before the product, so that they never stand inside it when
    // both streams go to one place.
    consoleFlush();
    if (!writeBinaryOutput(bytes, size)) {
      printMessage(kCantWriteStandardOutput, {});
      return false;
    }
    return true;
  }
  Replacement replacement;
  // Never in place: a file written in place and cut short would be lost.
  if (!beginReplacement(name, replacement, nullptr, false)) {
    printMessage("\n FATAL Error: unable to open file %s", {name});
    return false;
  }
  writeReplacement(replacement, bytes, size);
  if (!commitReplacement(replacement)) {
    printMessage("\n FATAL Error: can't write file %s", {name});
    return false;
  }
  return true;
}

bool outputReplacesInput(const char* output, const char* input) {
  if (output == nullptr || !sameFile(output, input)) return false;
  printMessage("\n FATAL Error: %s is the file %s; it is not written over", {output, input});
  return true;
}
