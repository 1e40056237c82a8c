/*
 * Collects what a text renderer needs for the element in CurrentSlot, which therefore has to be
 * set before the refresh is called.
 */
#include "screen_runtime/screen_window/text_target.h"

#include "screen_model/screen_model.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/display_host.h"
#include "screen_runtime/screen_window/drawing_options.h"
#include "screen_runtime/screen_window/element_image.h"

namespace orvex {

std::optional<TextTarget> CurrentTextTarget(const TOPDisplay &display, DisplayHost &host)
{
    const int slot = host.model().CurrentSlot;
    TTntImage *image = display.ElementImage(slot);
    if (image == nullptr)
        return std::nullopt;
    const QImage &picture = image->Picture();
    // The target refers to the image itself and must not outlive it, while the picture's width and
    // height are those at the time of the call.
    return TextTarget{*image, static_cast<size_t>(slot),
                      TextSetting{host.header(), host.projectLanguage(), drawingOptions().FontOptimised,
                                  image->FontColor, picture.width(), picture.height()}};
}

} // namespace orvex
