#include "screen_runtime/screen_window/display_renderers.h"

namespace orvex {

// One case per kind as the renderers arrive (TextRefresh for kind 1, RegisterRefresh for 2 ...).
Renderer RendererOf(int kind)
{
    switch (kind) {
    default:
        return nullptr;
    }
}

} // namespace orvex
