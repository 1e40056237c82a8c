// What the bit button, the drop-down box and the multi-state switch and view draw, worked out
// from the element, its state and its texts, so that tests read the drawing without a window.
#pragma once

#include "screen_runtime/screen_window/lamp_plans.h"

namespace screen_model {
struct TextTable;
}

namespace orvex {

// A text drawn like DrawText into (0, 0, W, H) on one line with these Qt alignment flags, on a
// transparent background.
struct BoxText {
    ElementText text;
    int alignment = 0;
    QColor colour;
};

enum class ButtonPicture { Invisible, Library, File };

struct BitButtonDrawing {
    ButtonPicture mode = ButtonPicture::Invisible;
    bool off = true;
    QColor background;
    QColor fontColour;
    int library = 0;                  // built-in picture 1..20
    int64_t file = 0;                 // picture file number
    std::optional<CanvasText> text;   // built-in pictures 1 and 2
    std::optional<BoxText> boxText;   // picture files
    bool transparent = false;
    QColor transparentKey;
};

// Bit button (kind 34) for its cached state (Tag: 0 off).
BitButtonDrawing BitButtonPlan(const screen_model::ElementTable &e, size_t s, int32_t tag, const TextSetting &setting,
                               const QStringList &memo);

struct ChoiceDrawing {
    QColor background;
    bool transparent = false;         // Opt1, keyed on the background
    bool failed = false;              // no item: nothing is drawn after the background was set
    QColor framePen;
    std::optional<int> picture;       // multi-state: the picture file of the state
    std::optional<CanvasText> text;   // drop-down: at x = 3
    std::optional<BoxText> boxText;   // multi-state: centred both ways
    bool sunkenRim = false;           // drop-down, frame mode 2
    bool raisedRim = false;           // multi-state, frame mode 2
    bool dropButton = false;
    int state = 0;                    // the item or state shown
};

// Drop-down box (kind 40) for the register value.
ChoiceDrawing DropDownPlan(const screen_model::ElementTable &e, size_t s, uint16_t value,
                           const screen_model::TextTable &table, const TextSetting &setting, const QStringList &memo);
// Multi-state switch and view (kinds 41, 42) for the register value.
ChoiceDrawing MultiStatePlan(const screen_model::ElementTable &e, size_t s, uint16_t value,
                             const screen_model::TextTable &table, const TextSetting &setting, const QStringList &memo);
// The state a multi-state element shows; none when it has no states.
std::optional<int> MultiState(uint16_t value, int states, bool bitPosition);

} // namespace orvex
