// What an operator's click writes: the register or bit each operable kind changes, and the link
// frames that carry the change to the link server. The images change whether the link is up or
// not; frames are built only while it is connected, and never for a register outside an area.
#pragma once

#include "screen_model/element_table.h"
#include "shell/helpers/helpers.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace registers {
class WordImage;
class BitImage;
}

namespace operator_input {

using Frame = std::vector<uint8_t>;
using Frames = std::vector<Frame>;

enum class Link { Down, Connected };

struct Images {
    registers::WordImage &words;
    registers::BitImage &bits;
    shell::LinkProtocols protocols;
};

// A MsgRegisterBlock of count words of the image from address on; none when the block does not
// lie inside the area.
std::optional<Frame> WordBlockFrame(const registers::WordImage &words, int area, int64_t address, int count);
// A MsgBitBlock of one bit; none when the index lies outside the area.
std::optional<Frame> BitFrame(int area, int64_t index, bool value);

// ---- The decisions, without images ------------------------------------------------------------

// The state after v of a state text with count states 0 .. count - 1, wrapping to 0; none when the
// element has no states.
std::optional<uint16_t> NextState(uint16_t v, int32_t count);

// The multi-state switch's next value. With one bit per state the values run 0, 1, 2, 4 ... up to
// limit (Param1); otherwise count (AreaFormat) states. None when a state count of 0 leaves
// nothing to step through.
struct MultiStateStep {
    uint16_t value = 0;
    int32_t mode = 0;       // Param2: 0 up and round, 1 down and round, 2 up to the end, 3 down to 0
    bool bitPerState = false;
    int32_t limit = 0;
    int32_t count = 0;
};
std::optional<uint16_t> NextMultiState(const MultiStateStep &step);

// The slider's value after a click, in 64 bits so that no range or position can overflow.
struct SliderClick {
    int64_t min = 0;
    int64_t max = 0;
    int64_t current = 0;
    int32_t orientation = 0;   // Param3: 0, 1 horizontal, 2, 3 vertical; 1 and 3 reversed
    int32_t coordinate = 0;    // the pointer's x or y, by the orientation
    int32_t length = 0;        // the element's width or height, by the orientation
    uint16_t style = 0;        // the pointer's width
    uint16_t flags = 0;        // bit 15 step mode, bits 0-14 the step
};
// None when the track has no length, so that nothing changes.
std::optional<int64_t> SliderValue(const SliderClick &click);

enum class BitMode { Set = 0, Reset = 1, Momentary = 2, Toggle = 3 };
// The bit a bit button leaves; none for a mode it does not know.
std::optional<bool> BitButtonValue(uint16_t style, bool current);

// ---- The writes of each kind ------------------------------------------------------------------

// After the numeric keypad closed, whatever its outcome: the element's value words, and the
// bit the element's bit write names (changed only while connected).
Frames AfterKeypad(Images images, const screen_model::ElementTable &table, int slot, Link link);
// After the text keyboard closed: the words of a string (kind 9) or of a letter mask (kind 31).
Frames AfterTextKeyboard(Images images, const screen_model::ElementTable &table, int slot, Link link);
// A state text's press: the next state.
Frames StepStateText(Images images, const screen_model::ElementTable &table, int slot, Link link);
// A momentary state text's release: state 0.
Frames ReleaseStateText(Images images, const screen_model::ElementTable &table, int slot, Link link);
// A bit button's press, and the release that ends a momentary press.
Frames PressBitButton(Images images, const screen_model::ElementTable &table, int slot, Link link);
Frames ReleaseBitButton(Images images, const screen_model::ElementTable &table, int slot, Link link);
// A slider click at (x, y) in the element.
Frames ClickSlider(Images images, const screen_model::ElementTable &table, int slot, int x, int y, Link link);
Frames StepMultiStateSwitch(Images images, const screen_model::ElementTable &table, int slot, Link link);
// The item chosen in a drop-down.
Frames ChooseDropDown(Images images, const screen_model::ElementTable &table, int slot, int item, Link link);

} // namespace operator_input
