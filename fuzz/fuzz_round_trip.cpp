// The round trip of kvatref, kvat and unkvat, in a scratch folder: a source
// that kvat compiles comes back from unkvat, with and without its reference
// file, as a source that compiles into the same bytes; kvatref's reference
// file compiles every source without errors; a reference file's skeleton
// gives one that compiles the same sources the same way.
//
// Input: [flags][FUZZ.REF][FUZZ.TXT], split as fuzz_compile splits it. Flag
// bit 0: the source is compiled against the input's reference file; else
// against the one kvatref makes of it. Bits 1 to 6: the first number unkvat
// gives the texts without a reference file. Bit 7: the source is in UTF-8,
// for code page 850 (--charset CP850 --source-charset UTF-8 for every
// program of the round).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "charset/source_charset.h"
#include "core/compilation_pass.h"
#include "core/reference_table.h"
#include "decompiler.h"
#include "files/reference_file.h"
#include "fuzz/fuzz_support.h"
#include "kvat/kvat_compile.h"
#include "reference_maker.h"

namespace {

using fuzz_support::fail;

// The conversion of a round in UTF-8; null for a round in the code page.
SourceCharset* roundCharset = nullptr;

SourceCharset& utf8ForCp850() {
  static SourceCharset* charset = [] {
    auto* opened = new SourceCharset;
    if (opened->open("CP850", "UTF-8") != SourceCharsetChoice::utf8) fail("CP850 does not open");
    return opened;
  }();
  return *charset;
}

// An empty table, one for each of kvat and the tools, made anew at each call.
ReferenceTable& emptyTable(ReferenceTable*& table) {
  if (table == nullptr) table = new ReferenceTable;
  *table = ReferenceTable{};
  return *table;
}

ReferenceTable& table() {
  static ReferenceTable* records = nullptr;
  return emptyTable(records);
}

std::uint8_t* image() {
  static auto* bytes = static_cast<std::uint8_t*>(std::malloc(kTextImageSize));
  return bytes;
}

void writeFile(const char* name, const std::string& bytes) {
  fuzz_support::writeWholeFile(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Compiles FUZZ.TXT against FUZZ.REF as kvat does; false when kvat fails.
bool compileAsKvat(std::string& compiled) {
  ReferenceTable& kvatTable = table();
  FileIdentity identity;
  std::optional<std::uint16_t> count =
      compileWithErrorLog("FUZZ.TXT", {image(), kTextImageSize}, kvatTable, identity, nullptr, roundCharset);
  if (!count || kvatTable.firstMissing()) return false;
  compiled.assign(reinterpret_cast<const char*>(image()), *count);
  return true;
}

// The tools' own table, apart from kvat's.
ReferenceTable& toolTable() {
  static ReferenceTable* records = nullptr;
  return emptyTable(records);
}

// Runs kvatref on FUZZ.TXT, writing FUZZ.REF; false when the source has errors.
bool makeReference() {
  ReferenceTable& records = toolTable();
  int count = collectReferences("FUZZ.TXT", records, image(), nullptr, nullptr, roundCharset);
  if (count < 0) return false;
  if (!writeReferenceFile("FUZZ.REF", records, count)) fail("kvatref could not write its reference file");
  return true;
}

// The source unkvat prints for `compiled`; fails the run when it refuses.
std::string decompile(const std::string& compiled, const Numbering& numbering) {
  std::string file;
  file.push_back(static_cast<char>(compiled.size() & 0xFF));
  file.push_back(static_cast<char>(compiled.size() >> 8));
  file += compiled;
  static auto* space = new DecompilerSpace;
  std::string source;
  StringSink sink(source);
  if (!decompileFile("FUZZ.CXT", {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()}, numbering, *space,
                     sink, nullptr, roundCharset)) {
    fail("unkvat refused what kvat compiled");
  }
  return source;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool givenReference = (data[0] & 1) != 0;
  const int first = (data[0] >> 1) & 0x3F;
  roundCharset = (data[0] & 0x80) != 0 ? &utf8ForCp850() : nullptr;
  const std::uint8_t* reference = data + 1;
  std::size_t rest = size - 1;
  std::size_t referenceSize = fuzz_support::referenceFileSize(reference, rest);
  const std::string source(reinterpret_cast<const char*>(reference + referenceSize), rest - referenceSize);

  fuzz_support::ScratchVisit visit;
  fuzz_support::removeFile("FUZZ.CER");
  writeFile("FUZZ.TXT", source);
  std::string referenceBytes;
  std::string compiled;
  if (givenReference) {
    referenceBytes.assign(reinterpret_cast<const char*>(reference), referenceSize);
    writeFile("FUZZ.REF", referenceBytes);
    if (!compileAsKvat(compiled)) return 0;
  } else {
    if (!makeReference()) return 0;
    bool exists = false;
    referenceBytes = fuzz_support::readWholeFile("FUZZ.REF", exists);
    if (!compileAsKvat(compiled)) fail("kvat refused a source without errors against kvatref's reference file");
  }

  // unkvat against the reference file.
  static ReferenceTable* loadedSpace = nullptr;
  ReferenceTable& loaded = emptyTable(loadedSpace);
  fuzz_support::QuietFindings findings;
  if (!loadReferenceFile(loaded, "FUZZ.TXT", findings)) fail("the reference file no longer loads");
  Numbering withReference;
  withReference.table = &loaded;
  withReference.referenceName = "FUZZ.REF";
  writeFile("FUZZ.TXT", decompile(compiled, withReference));
  std::string again;
  if (!compileAsKvat(again) || again != compiled) fail("unkvat's source compiles otherwise against the reference file");

  // unkvat without it, then kvatref of what it printed.
  Numbering alone;
  std::size_t texts = 0;
  for (char byte : compiled) texts += byte == '\0' ? 1 : 0;
  alone.first = texts + static_cast<std::size_t>(first) <= kReferenceCapacity - 1 ? first : 0;
  writeFile("FUZZ.TXT", decompile(compiled, alone));
  if (!makeReference()) fail("kvatref refused unkvat's source");
  if (!compileAsKvat(again) || again != compiled) fail("unkvat's source compiles otherwise against its own kvatref");

  // The skeleton of the reference file, and kvatref of the skeleton.
  writeFile("FUZZ.REF", referenceBytes);
  ReferenceTable& listed = toolTable();
  int count = 0;
  if (!loadReferenceFile(listed, "FUZZ.TXT", findings, &count)) fail("the reference file no longer loads");
  // A reference file that compiled a source is no contract --list refuses.
  if (judgeReference(listed, count).fault == ReferenceFault::noSource) {
    fail("kvatref --list says no source compiles against a reference file kvat compiled against");
  }
  std::string skeleton;
  StringSink skeletonSink(skeleton);
  writeSkeleton("FUZZ.REF", listed, count, skeletonSink);
  writeFile("FUZZ.TXT", skeleton);
  if (!makeReference()) fail("kvatref refused a skeleton");
  writeFile("FUZZ.TXT", source);
  if (!compileAsKvat(again) || again != compiled) fail("the skeleton's reference file compiles the source otherwise");
  return 0;
}
