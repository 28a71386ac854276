#include "files/product_file.h"

#include <cstring>

#include "cli/message.h"
#include "platform/binary_output.h"
#include "platform/console.h"
#include "platform/files.h"

Product::~Product() {
  if (pending_) abandonReplacement(replacement_);
}

bool Product::write(const char* name, std::string_view bytes) {
  name_ = name;
  if (name == nullptr) {
    // Messages before the product, so that they never stand inside it when
    // both streams go to one place.
    consoleFlush();
    if (!writeBinaryOutput(bytes.data(), bytes.size())) {
      printMessage(kCantWriteStandardOutput, {});
      return false;
    }
    return true;
  }
  OutputStream stream;
  switch (stream.open(name)) {
    case OutputLead::stream:
      consoleFlush();  // as for the standard output
      if (!stream.write(bytes.data(), bytes.size()) || !stream.close()) {
        printMessage("\n FATAL Error: can't write file %s", {name});
        return false;
      }
      return true;
    case OutputLead::noReader:
      printMessage("\n FATAL Error: no one reads the FIFO %s; nothing is written (start its reader first)", {name});
      return false;
    case OutputLead::unopenable:
      printMessage("\n FATAL Error: unable to open file %s", {name});
      return false;
    case OutputLead::file:
      break;
  }
  // Never in place: a file written in place and cut short would be lost.
  if (!beginReplacement(name, replacement_, nullptr, InPlace::refused)) {
    printMessage("\n FATAL Error: unable to open file %s", {name});
    return false;
  }
  pending_ = true;
  writeReplacement(replacement_, bytes.data(), bytes.size());
  if (!closeReplacement(replacement_)) {
    abandonReplacement(replacement_);
    pending_ = false;
    printMessage("\n FATAL Error: can't write file %s", {name});
    return false;
  }
  return true;
}

bool Product::place() {
  // Every message of the run written first, the line still gathered too.
  finishMessageLines();
  if (!consoleFlush()) return false;
  if (!pending_) return true;
  pending_ = false;
  if (!commitReplacement(replacement_)) {
    printMessage("\n FATAL Error: can't write file %s", {name_});
    return false;
  }
  return true;
}

const char* productFileName(const char* value) {
  if (value == nullptr || std::strcmp(value, "-") == 0) return nullptr;
  return value;
}

bool outputReplacesInput(const char* output, const char* input) {
  if (output == nullptr || !sameFile(output, input)) return false;
  printMessage("\n FATAL Error: %s is the file %s; it is not written over", {output, input});
  return true;
}
