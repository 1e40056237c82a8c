// The renderer of each element kind: a method of the screen window that draws the element of
// CurrentSlot into the control named in CurrentImageName.
#pragma once

namespace orvex {

class TOPDisplay;

using Renderer = void (TOPDisplay::*)();

// Null for a kind whose renderer is not there: its element keeps the empty element image.
Renderer RendererOf(int kind);

} // namespace orvex
