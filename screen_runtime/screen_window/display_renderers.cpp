#include "screen_runtime/screen_window/display_renderers.h"

#include "screen_model/element_kinds.h"
#include "screen_runtime/screen_window/display.h"

namespace orvex {

// One case per kind as the renderers arrive (TextRefresh for kind 1, RegisterRefresh for 2 ...).
Renderer RendererOf(int kind)
{
    switch (kind) {
    case screen_model::ekRegister:
        return &TOPDisplay::RegisterRefresh;
    case screen_model::ekChText:
        return &TOPDisplay::ChTextRefresh;
    case screen_model::ekDate:
    case screen_model::ekTime:
        return &TOPDisplay::DateTimeRefresh;
    default:
        return nullptr;
    }
}

} // namespace orvex
