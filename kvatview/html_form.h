// kvatview's HTML form: one self-contained page that draws each text in
// its box of character cells.
#pragma once

#include <string>

#include "cell_map.h"
#include "preview.h"

// The HTML form: one self-contained page (style inline, no script, no
// external file), a translation's box beside the source text's.
std::string renderHtml(const Preview& preview, const PageCells& cells);
