// Unicode's normal forms, through the host's conversion layer
// (platform/text_conversion.h): the one way the PO tools put text into the
// form a code page's characters are in.
#pragma once

#include <string>
#include <string_view>

// `text` (valid UTF-8) in Unicode's composed form (NFC) in `out`: "u"
// followed by U+0308 becomes "ü", as a code page holds it. False (with
// `out` untouched) only when memory runs out.
bool composeUtf8(std::string_view text, std::string& out);
