// A source's texts as the pass sees them, for the PO tools: each text with
// its header, its header line and the comment lines above it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/compilation_pass.h"
#include "core/line_transcoder.h"
#include "core/reference_table.h"
#include "files/source_file.h"
#include "report/diagnostic_format.h"
#include "report/run_diagnostics.h"

// One text that stands under a header line of the source.
struct SourceText {
  TextHeader header;
  std::int64_t headerLine = 0;      // its line number in the source
  std::string headerLineBytes;      // the header line as written
  std::vector<std::string> comments;  // the comment lines directly above it, in order
  std::vector<bool> commentCut;       // per comment line: cut to kKeptLineLength bytes (never, once read whole)
  std::string bytes;                // its bytes in the image, the closing NUL left out
};

// What a source compiles into.
struct SourceTexts {
  std::vector<SourceText> texts;       // in number order
  std::vector<std::uint8_t> image;     // the compiled image, of `imageSize` bytes
  std::uint16_t imageSize = 0;
  ReferenceTable table;                // the records as NAME.REF holds them, no text found
  ReferenceFile reference = ReferenceFile::loaded;  // whether the texts were held to NAME.REF
  bool linesCut = false;               // a comment or header line came cut (then is read again whole)
};

// How a source is read: who hears and sees the pass, and the encoding its
// text lines are written in.
struct SourceReading {
  DiagnosticSink* sink = nullptr;        // hears every finding; null: they are told in kvat's words
  PassObserver* alsoSeeing = nullptr;    // sees the same pass as it goes; null: none
  LineTranscoder* transcoder = nullptr;  // turns a UTF-8 source's text lines into the code page; null: the
                                         // source is in the code page
};

// Reads the source `sourceName` (upper-cased, as kvat names it) into
// `texts`, as kvat compiles it: with its reference file `loaded`, against its
// records, which `texts.table` then holds, and every required text found;
// with it `ignored`, any header of a number below 2000 taken.
// Nothing is written (no NAME.CER). The comments above each header and the
// header lines are whole, however long; the texts' bytes are in the code
// page. False after the errors were reported as `reading` says.
bool readSourceTexts(const char* sourceName, ReferenceFile reference, SourceTexts& texts,
                     const SourceReading& reading = {});

// How a tool tells the findings of the source it reads.
struct SourceDiagnostics {
  DiagnosticStyle style = DiagnosticStyle::console;
  const char* program = "kvat";
  const char* displayName = nullptr;  // null: the name as typed
};


// The same for a source named on the command line: `name` (as typed) is
// upper-cased in place, as kvat does, and looked up in the spelling typed
// first. A name too short to derive NAME.REF from is refused. The findings
// are told as `diagnostics` says.
bool readNamedSource(char* name, ReferenceFile reference, SourceTexts& texts,
                     const SourceDiagnostics& diagnostics = {}, LineTranscoder* transcoder = nullptr);

// Finds the text of `number`; nullptr when the source has none under a
// header.
const SourceText* findSourceText(const SourceTexts& texts, int number);
