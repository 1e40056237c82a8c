// The element image a text renderer draws into and what it reads besides the element.
#pragma once

#include "screen_runtime/screen_window/text_element.h"

#include <optional>

namespace orvex {

class DisplayHost;
class TOPDisplay;

struct TextTarget {
    TTntImage &image;
    size_t slot;
    TextSetting setting;
};

// The target of CurrentSlot; none when the slot has no element image.
std::optional<TextTarget> CurrentTextTarget(const TOPDisplay &display, DisplayHost &host);

} // namespace orvex
