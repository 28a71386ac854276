// The words in which a text's limits are told when it breaks them: one
// function per wording, taking the numbers, so that every program that
// tells of a limit says it alike.
#pragma once

#include <cstdint>
#include <string>

// Whether a text ends in a line feed, which begins a line of its own.
enum class FinalLineFeed : std::uint8_t { absent, present };

// "line 2 of text 0012 has 33 characters, at most 30"; where the header
// declares more than a source line holds (`declared` above `allowed`), that
// is said too. The append form adds the words to `out`, allocating nothing
// once `out` has room.
std::string lineTooLongWords(int textNumber, long long line, long long found, long long allowed,
                             long long declared);
void appendLineTooLongWords(std::string& out, int textNumber, long long line, long long found, long long allowed,
                            long long declared);

// "text 0012 has 5 lines, at most 4", with " (its final line feed begins a
// line)" when the text ends in one.
std::string tooManyLinesWords(int textNumber, long long found, long long allowed, FinalLineFeed finalLineFeed);
void appendTooManyLinesWords(std::string& out, int textNumber, long long found, long long allowed,
                             FinalLineFeed finalLineFeed);

// "text 0012 has 95 characters with its line feeds, at most 84".
std::string textTooLongWords(int textNumber, long long found, long long allowed);
void appendTextTooLongWords(std::string& out, int textNumber, long long found, long long allowed);

// A character as the messages name it: "\"é\" (U+00E9)" in UTF-8, or only
// "U+0308" for a control character or a combining mark, which shows as
// nothing of its own.
struct CharacterName {
  char text[24];
};
CharacterName characterName(std::int32_t codePoint);
