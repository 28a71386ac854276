/*
 * Converts between UTF-8 and single-byte code pages through tables built once from the host's
 * converter. Opening a code page decodes its 256 byte values and builds a sorted list for the way
 * back, plus a direct table for low code points. Encoding tries a fast pass over text that is
 * already composed; at the first doubtful character it drops that output and starts over with
 * composition, which also finds the place of a failure. Both directions append to the caller's
 * string and leave there what was converted before a fault in the text.
 */
#include "platform/text_conversion.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

char upperAsciiLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool isAscii(std::int32_t codePoint) { return codePoint >= 0 && codePoint < 0x80; }

// The offset of the first sequence of `text` that is not UTF-8; its size
// when there is none.
std::size_t validUtf8Prefix(std::string_view text) {
  // ASCII bytes skip the decoder and advance by the preset length of 1.
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t length = 1;
    if (static_cast<unsigned char>(text[at]) >= 0x80 && decodeUtf8Character(text.data() + at, text.size() - at, length) < 0) {
      return at;
    }
    at += length;
  }
  return at;
}

}  // namespace

// Ignores case, hyphens and underscores, so "utf8" equals "UTF-8". Separators are skipped before
// the end is tested, so trailing ones do not matter either.
bool sameCharsetName(const char* left, const char* right) {
  while (true) {
    while (*left == '-' || *left == '_') ++left;
    while (*right == '-' || *right == '_') ++right;
    if (*left == '\0' || *right == '\0') return *left == *right;
    if (upperAsciiLetter(*left) != upperAsciiLetter(*right)) return false;
    ++left;
    ++right;
  }
}

// Returns -1 for a malformed or cut-off sequence and leaves length at 1, so that a caller can step
// over the bad byte. The first byte is read unchecked: size must be at least 1.
std::int32_t decodeUtf8Character(const char* bytes, std::size_t size, std::size_t& length) {
  length = 1;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(0);
  if (lead < 0x80) return lead;
  std::size_t count;
  std::int32_t codePoint;
  std::int32_t least;
  // C0 and C1 are left out because they could only start overlong forms of ASCII; leads above F4
  // would pass 0x10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 2;
    codePoint = lead & 0x1F;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 3;
    codePoint = lead & 0x0F;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 4;
    codePoint = lead & 0x07;
    least = 0x10000;
  } else {
    return -1;
  }
  if (size < count) return -1;
  for (std::size_t i = 1; i < count; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return -1;
    // E2 82 AC, for example, goes from 0x2 to 0x82 to 0x20AC.
    codePoint = (codePoint << 6) | (byte(i) & 0x3F);
  }
  // Some overlong forms pass the lead check: E0 80 80 decodes to 0, below the least value 0x800
  // for three bytes. Surrogates are no characters in UTF-8.
  if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return -1;
  length = count;
  return codePoint;
}

// The code point must be a valid one, since nothing is checked here. U+00E9 becomes C3 A9: 0xE9 >>
// 6 is 3, and its low six bits are 0x29.
void appendUtf8Character(std::int32_t codePoint, std::string& out) {
  auto unit = [&](std::int32_t value) { out += static_cast<char>(static_cast<unsigned char>(value)); };
  if (codePoint < 0x80) {
    unit(codePoint);
  } else if (codePoint < 0x800) {
    unit(0xC0 | (codePoint >> 6));
    unit(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    unit(0xE0 | (codePoint >> 12));
    unit(0x80 | ((codePoint >> 6) & 0x3F));
    unit(0x80 | (codePoint & 0x3F));
  } else {
    unit(0xF0 | (codePoint >> 18));
    unit(0x80 | ((codePoint >> 12) & 0x3F));
    unit(0x80 | ((codePoint >> 6) & 0x3F));
    unit(0x80 | (codePoint & 0x3F));
  }
}

CodePageOpening CodePage::open(const char* name) {
  // Reset first, so that a failed opening does not leave an earlier code page marked as open.
  open_ = false;
  entryCount_ = 0;
  low_.fill(0);
  TextConverter decoder;
  // Tried before the single-byte test, so a name the host does not know is reported as unknown.
  if (!decoder.open(name, "UTF-8")) return CodePageOpening::unknown;
  if (!singleByteCharset(name)) return CodePageOpening::notSingleByte;
  // The characters are the host's, read once: every conversion after this
  // is a look-up.
  std::string text;
  for (int value = 0; value < 256; ++value) {
    char byte = static_cast<char>(value);
    std::size_t failedAt = 0;
    std::size_t length = 0;
    std::int32_t codePoint = -1;
    if (decoder.convert(std::string_view(&byte, 1), text, failedAt) && !text.empty()) {
      codePoint = decodeUtf8Character(text.data(), text.size(), length);
      // A byte that stands for more than one character is none of those.
      if (length != text.size()) codePoint = -1;
    }
    // Stays -1 for a byte without a character; toUtf8 reports such a byte as a fault.
    characters_[static_cast<std::size_t>(value)] = codePoint;
  }
  // Headers, end marks and the blanks a line is trimmed of are ASCII.
  for (int value = 0x20; value < 0x7F; ++value) {
    if (characters_[static_cast<std::size_t>(value)] != value) return CodePageOpening::notAscii;
  }
  for (int value = 0x80; value < 256; ++value) {
    std::int32_t codePoint = characters_[static_cast<std::size_t>(value)];
    // Skips bytes without a character (-1) and those that map into ASCII, which is encoded as
    // itself without a look-up.
    if (codePoint < 0x80) continue;
    std::string alone;
    std::string composed;
    appendUtf8Character(codePoint, alone);
    // Marks characters that composition could change or join to a neighbour. A composition that
    // fails counts as well, which merely sends the character the slow way.
    bool composes = combiningCharacter(codePoint) || !composeText(alone, composed) || composed != alone;
    entries_[entryCount_++] = Entry{codePoint, static_cast<std::uint8_t>(value), composes};
  }
  auto* first = entries_.data();
  auto* last = first + entryCount_;
  // The entries were added in byte order and a stable sort keeps that order among equals, so
  // unique leaves the lowest byte.
  std::stable_sort(first, last, [](const Entry& a, const Entry& b) { return a.codePoint < b.codePoint; });
  // Of two bytes for one character, the lower is the one written.
  entryCount_ = static_cast<std::size_t>(
      std::unique(first, last, [](const Entry& a, const Entry& b) { return a.codePoint == b.codePoint; }) - first);
  for (std::size_t i = 0; i < entryCount_; ++i) {
    const Entry& entry = entries_[i];
    if (entry.codePoint >= static_cast<std::int32_t>(low_.size())) continue;
    // The low eight bits hold the byte and the flags lie above them; an entry of 0 means that the
    // code page lacks the character.
    low_[static_cast<std::size_t>(entry.codePoint)] =
        static_cast<std::uint16_t>(entry.byte | kPresent | (entry.composes ? kComposes : 0));
  }
  open_ = true;
  return CodePageOpening::opened;
}

// A binary search that relies on the order open left; null when the code page lacks the character.
const CodePage::Entry* CodePage::find(std::int32_t codePoint) const {
  const Entry* first = entries_.data();
  const Entry* last = first + entryCount_;
  const Entry* found =
      std::lower_bound(first, last, codePoint, [](const Entry& entry, std::int32_t value) { return entry.codePoint < value; });
  return found != last && found->codePoint == codePoint ? found : nullptr;
}

bool CodePage::fromUtf8(std::string_view text, std::string& out, ConversionFailure& failure) const {
  std::size_t start = out.size();
  std::size_t at = 0;
  while (at < text.size()) {
    auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++at;
      continue;
    }
    // Text that is composed already, as nearly all is, is taken as it
    // stands; the rest goes the slow way.
    auto second = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0u;
    if (byte >= 0xC2 && byte <= 0xDF && (second & 0xC0) == 0x80) {
      // The index is the code point itself: C3 A9 gives (3 << 6) | 0x29 = 0xE9. It can reach
      // 0x7FF.
      std::uint16_t known = low_[((byte & 0x1Fu) << 6) | (second & 0x3Fu)];
      // One test for two conditions: the character must be present and must not take part in
      // composition.
      if ((known & (kPresent | kComposes)) != kPresent) {
        out.resize(start);
        return composeAndEncode(text, out, failure);
      }
      out += static_cast<char>(known & 0xFF);
      at += 2;
      continue;
    }
    std::size_t length = 0;
    std::int32_t codePoint = decodeUtf8Character(text.data() + at, text.size() - at, length);
    const Entry* entry = codePoint >= 0 ? find(codePoint) : nullptr;
    // Malformed UTF-8 lands here too, and composeAndEncode reports it. The output is cut back
    // first because the whole text is done again.
    if (entry == nullptr || entry->composes) {
      out.resize(start);
      return composeAndEncode(text, out, failure);
    }
    out += static_cast<char>(entry->byte);
    at += length;
  }
  return true;
}

// On failure, out keeps the bytes of the characters before the failing one, and failedAt is an
// offset into the composed text, not into the text as written.
bool CodePage::encodeComposed(std::string_view text, std::string& out, std::size_t& failedAt,
                              std::int32_t& codePoint) const {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t length = 0;
    std::int32_t character = decodeUtf8Character(text.data() + at, text.size() - at, length);
    if (isAscii(character)) {
      out += static_cast<char>(character);
    } else if (const Entry* entry = find(character)) {
      out += static_cast<char>(entry->byte);
    } else {
      failedAt = at;
      codePoint = character;
      return false;
    }
    at += length;
  }
  return true;
}

// Faults come in text order: a character the code page lacks is reported ahead of malformed bytes
// behind it, and those only once all before them is encoded. The failure carries the offset in the
// original text and the number of bytes appended to out.
bool CodePage::composeAndEncode(std::string_view text, std::string& out, ConversionFailure& failure) const {
  std::size_t start = out.size();
  std::size_t valid = validUtf8Prefix(text);
  std::string composed;
  if (!composeText(text.substr(0, valid), composed)) {
    failure = {ConversionFault::outOfMemory, 0, 0, -1};
    return false;
  }
  std::size_t failedAt = 0;
  std::int32_t codePoint = -1;
  if (encodeComposed(composed, out, failedAt, codePoint)) {
    if (valid == text.size()) return true;
    failure = {ConversionFault::invalidUtf8, valid, out.size() - start, -1};
    return false;
  }
  // Where the character stands in the text as written: the shortest start
  // of the text that, composed, fails gives the character and what comes
  // before it; the character begins after the longest start that gives
  // just that (a mark composes with the letter before it). Only a failing
  // line takes this way.
  std::vector<std::pair<std::size_t, std::size_t>> starts = {{0, 0}};  // a start, the bytes it gives
  std::string encoded;
  std::size_t at = 0;
  while (at < valid) {
    std::size_t length = 1;
    decodeUtf8Character(text.data() + at, valid - at, length);
    at += length;
    encoded.clear();
    if (!composeText(text.substr(0, at), composed)) {
      failure = {ConversionFault::outOfMemory, 0, 0, -1};
      return false;
    }
    std::size_t prefixFailedAt = 0;
    // On the break, encoded holds what precedes the failing character and codePoint names it. Each
    // start is composed anew, so the cost grows with the square of the length.
    if (!encodeComposed(composed, encoded, prefixFailedAt, codePoint)) break;
    starts.emplace_back(at, encoded.size());
  }
  std::size_t begins = failedAt;
  // Take "ax" and a mark that joins x to a character the code page lacks. The starts give 0, 1 and
  // 2 bytes, and the failing one gives 1, so the search from the back stops at offset 1, the x and
  // not the mark.
  for (auto prefix = starts.rbegin(); prefix != starts.rend(); ++prefix) {
    if (prefix->second == encoded.size()) {
      begins = prefix->first;
      break;
    }
  }
  // Replaces what the first attempt had appended, so that out agrees with the byte count in the
  // failure.
  out.resize(start);
  out += encoded;
  failure = {ConversionFault::notInCodePage, begins, encoded.size(), codePoint};
  return false;
}

// Stops at the first byte without a character; what came before it stays in out, and the failure
// gives the offset of that byte and the length of the output so far.
bool CodePage::toUtf8(std::string_view bytes, std::string& out, ConversionFailure& failure) const {
  std::size_t start = out.size();
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::int32_t codePoint = characters_[static_cast<unsigned char>(bytes[at])];
    if (codePoint < 0) {
      failure = {ConversionFault::noCharacter, at, out.size() - start, -1};
      return false;
    }
    appendUtf8Character(codePoint, out);
  }
  return true;
}
