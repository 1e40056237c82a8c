// The renderer of each element kind: a method of the screen window that draws the element of
// CurrentSlot into the control named in CurrentImageName.
#pragma once

#include <string>

namespace screen_model {
struct TextTable;
}

namespace orvex {

class TOPDisplay;

using Renderer = void (TOPDisplay::*)();

// Null for a kind whose renderer is not there: its element keeps the empty element image.
Renderer RendererOf(int kind);

// The marquee's caption in the slot's text region: the ten pieces of the project language
// (0..3), joined, as the texts hold them.
std::string MarqueeCaptionBytes(const screen_model::TextTable &texts, int slot, int language);

} // namespace orvex
