/*
 * Hands the composing to the platform layer, so callers need only this header.
 */
#include "charset/unicode.h"

#include "platform/text_conversion.h"

bool composeUtf8(std::string_view text, std::string& out) { return composeText(text, out); }
