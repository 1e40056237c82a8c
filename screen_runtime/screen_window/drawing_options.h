// The main window's choices that change how the screen windows draw. The shell keeps them up to
// date; the screen windows read them without knowing the shell's widgets.
#pragma once

namespace orvex {

struct DrawingOptions {
    // The menu item F6 "字体优化(&F)" (checked by default): while checked, text bitmaps are not
    // passed to pThinColor.
    bool FontOptimised = true;
};

DrawingOptions &drawingOptions();

} // namespace orvex
