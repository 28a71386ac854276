// kvatview's text form: each text's box drawn with box-drawing
// characters, what does not fit marked past its edges.
#pragma once

#include <cstdint>
#include <string>

#include "cell_map.h"
#include "preview.h"

// Whether console text carries colour.
enum class Colour : std::uint8_t { none, ansi };

// The text form: each text's box drawn with box-drawing characters, its
// translation's box under it.
std::string renderText(const Preview& preview, const PageCells& cells, Colour colour);
