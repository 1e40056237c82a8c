#include "screen_runtime/screen_window/drawing_options.h"

namespace orvex {

DrawingOptions &drawingOptions()
{
    // Main thread only, like every renderer.
    static DrawingOptions options;
    return options;
}

} // namespace orvex
