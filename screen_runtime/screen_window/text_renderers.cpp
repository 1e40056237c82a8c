// Renderers of the static text, the state text and the letter mask.
#include "screen_model/screen_model.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/display_host.h"
#include "screen_runtime/screen_window/element_image.h"
#include "screen_runtime/screen_window/text_plans.h"
#include "screen_runtime/screen_window/text_target.h"
#include "shell/helpers/helpers.h"
#include "shell/registers/register_images.h"

namespace orvex {

// The picture is redrawn even when the element has just been hidden, so it is up to date when the
// bit shows it again. Without an answer from StaticTextVisibility the image keeps the visibility
// it has.
void TOPDisplay::TextRefresh()
{
    const auto t = CurrentTextTarget(*this, host_);
    if (!t)
        return;
    const screen_model::ElementTable &e = host_.model().ElementTable;
    const int32_t tag = controls_[t->slot].Tag;
    if (const auto visible = StaticTextVisibility(e, t->slot, tag))
        t->image.setVisible(*visible);
    // The setting counts languages from 0 and the memos are numbered from 1, so setting 2 asks for
    // memo 3.
    const QStringList memo = host_.languageMemo(t->setting.language + 1);
    DrawTextElement(t->image, StaticTextDrawing(e, t->slot, tag, t->setting, memo));
}

void TOPDisplay::DTextRefresh()
{
    const auto t = CurrentTextTarget(*this, host_);
    if (!t)
        return;
    const screen_model::ScreenModel &model = host_.model();
    const screen_model::ElementTable &e = model.ElementTable;
    // The area number sits in bits 2 to 9 of Flags; a Flags value of 0x0C reads area 3.
    const int area = e.Flags[t->slot] >> 2 & 0xFF;
    // An area past the 16 of the image reads as 0.
    const uint16_t value = host_.words().read(area, e.Address[t->slot]);
    DrawTextElement(t->image, StateTextDrawing(e, t->slot, value, controls_[t->slot].enabled, model.TextTable,
                                               t->setting, host_.languageMemo(t->setting.language + 1)));
}

// Unlike the other two renderers here, this one also writes to the model, which is why it takes
// the element table by a reference that is not const.
void TOPDisplay::MonogramRefresh()
{
    const auto t = CurrentTextTarget(*this, host_);
    if (!t)
        return;
    screen_model::ElementTable &e = host_.model().ElementTable;
    // The cast keeps the bit pattern of a negative Tag: -1 becomes a mask with all 32 bits set.
    const auto mask = static_cast<uint32_t>(controls_[t->slot].Tag);
    // The text keyboard finds the letters there; Text1 keeps at most 50 characters.
    e.Text1[t->slot].assign(shell::MaskToLetters(mask));
    DrawTextElement(t->image, MonogramDrawing(e, t->slot, mask, t->setting));
}

} // namespace orvex
