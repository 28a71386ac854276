#include "po/po_writer.h"

#include <string>

#include <gettext-po.h>

#include "charset/charset.h"
#include "cli/message.h"
#include "library_call.h"
#include "platform/private_file.h"

PoWriter::PoWriter() : file_(po_file_create()), iterator_(po_message_iterator(file_, nullptr)) {}

PoWriter::~PoWriter() {
  po_message_iterator_free(iterator_);
  po_file_free(file_);
}

void PoWriter::addHeader(const char* fields, PoHeaderKind kind) {
  po_message_t header = po_message_create();
  po_message_set_msgid(header, "");
  po_message_set_msgstr(header, fields);
  if (kind == PoHeaderKind::templateOfPlaceholders) po_message_set_fuzzy(header, 1);
  po_message_insert(iterator_, header);
}

void PoWriter::add(const PoNewEntry& entry) {
  po_message_t message = po_message_create();
  po_message_set_msgctxt(message, entry.context);
  po_message_set_msgid(message, entry.original);
  po_message_set_msgstr(message, entry.translation);
  if (entry.sourceFile != nullptr) {
    po_message_add_filepos(message, entry.sourceFile, static_cast<std::size_t>(entry.sourceLine));
  }
  po_message_set_extracted_comments(message, entry.extractedComments);
  if (entry.fuzzy) po_message_set_fuzzy(message, 1);
  if (entry.cFormat != CFormat::unmarked) po_message_set_format(message, "c-format", entry.cFormat == CFormat::yes);
  po_message_insert(iterator_, message);
}

namespace {

// The library writes obsolete entries after all others, and tells no
// failed write: the text is whole when it ends in this entry, which no
// program of ours writes otherwise.
constexpr char kEndContext[] = "end of the file";
constexpr char kEndEntry[] = "\n#~ msgctxt \"end of the file\"\n#~ msgid \"end\"\n#~ msgstr \"end\"\n";

// Takes the end entry off `text`; false when it does not end in it.
bool takeEndEntry(std::string& text) {
  constexpr std::size_t size = sizeof kEndEntry - 1;
  if (text.size() < size || text.compare(text.size() - size, size, kEndEntry) != 0) return false;
  text.resize(text.size() - size);
  return true;
}

}  // namespace

bool PoWriter::write(std::string& text, const char* productName) {
  const char* shownName = productName != nullptr ? productName : "<stdout>";
  // The library writes to a file it opens by name (its standard output
  // would be closed after it), through a link of that name too: a private
  // one, never the temporary file beside an output, read back, so that the
  // program puts the text where it belongs with its own checked writes.
  PrivateFile scratch;
  switch (createPrivateFile(scratch)) {
    case PrivateFileOutcome::made:
      break;
    case PrivateFileOutcome::othersMayChange:
      printMessage("\n FATAL Error: the temporary folder %s is not used: another user could change it or a folder "
                   "above it; set TMPDIR to a folder of your own",
                   {quotedText(scratch.parent).c_str()});
      return false;
    case PrivateFileOutcome::notMade:
      printMessage("\n FATAL Error: no temporary folder for the PO file in %s; set TMPDIR to a folder you may write",
                   {quotedText(scratch.parent).c_str()});
      return false;
  }
  po_message_t end = po_message_create();
  po_message_set_msgctxt(end, kEndContext);
  po_message_set_msgid(end, "end");
  po_message_set_msgstr(end, "end");
  po_message_set_obsolete(end, 1);
  po_message_insert(iterator_, end);
  LibraryCall call;
  call.shownName = shownName;
  // What the library warns of in texts it writes (a CR among them) is the
  // writing program's to tell.
  call.showWarnings = false;
  bool written = writeWithLibrary(file_, scratch.path.c_str(), call);
  bool taken = takePrivateFile(scratch, text);
  bool whole = written && taken && takeEndEntry(text);
  if (!whole && productName != nullptr) printMessage("\n FATAL Error: can't write the PO file %s", {productName});
  if (!whole && productName == nullptr) {
    printMessage("\n FATAL Error: can't write the PO file for the standard output", {});
  }
  return whole;
}
