/*
 * Applies an operator's press, release or finished entry to the register images and returns the
 * encoded frames that pass the change on. The slot functions find the target area and address in
 * the element's columns, and the stepping, slider and button kinds ask a decision function without
 * image access for the new value. The image is written first, and word frames are then read back
 * out of it, so they carry what was stored. An empty result does not prove that nothing changed,
 * since with the link down the image may still have been written. The two entry dialogs differ:
 * their value words must be in the image before AfterKeypad or AfterTextKeyboard runs.
 */
#include "screen_runtime/operator_input/element_writes.h"

#include "screen_model/element_kinds.h"
#include "screen_runtime/drawing/value_formats.h"
#include "shell/helpers/helpers.h"
#include "shell/link_frames/frame_builder.h"
#include "shell/registers/register_images.h"

#include <algorithm>
#include <array>
#include <span>

namespace operator_input {

using namespace screen_model;

namespace {

// Works in 64 bits so that the sum cannot wrap for int-sized addresses. With 100 words per area,
// two words from 98 fit and two from 99 do not; an empty block is refused as well.
constexpr bool insideArea(int area, int64_t first, int64_t count, int64_t perArea)
{
    return area >= 0 && area < registers::kAreaCount && first >= 0 && count > 0 && first + count <= perArea;
}

// Checks the whole block before the address is narrowed to int, so a value that would run past the
// end is not written in part.
bool storeWords(registers::WordImage &words, int area, int64_t address, std::span<const uint16_t> values)
{
    const auto count = static_cast<int64_t>(values.size());
    return insideArea(area, address, count, words.perArea())
        && words.writeBlock(area, static_cast<int>(address), values);
}

// Drops an empty optional, so callers can pass a builder's result on without testing it.
void add(Frames &frames, std::optional<Frame> frame)
{
    if (frame)
        frames.push_back(std::move(*frame));
}

// Callers change the image first; with the link down this returns no frames, and the change stays
// in the image.
Frames wordFrames(Link link, const registers::WordImage &words, int area, int64_t address, int count)
{
    Frames frames;
    if (link == Link::Connected)
        add(frames, WordBlockFrame(words, area, address, count));
    return frames;
}

// The bit of a bit button: a bit of a bit area, or a bit of a word.
struct ButtonBit {
    bool inWord = false;
    int area = 0;
    int64_t index = 0;   // the bit index, or the word address
    int bit = 0;         // within the word
};

ButtonBit buttonBit(const ElementTable &t, size_t s, const shell::LinkProtocols &protocols)
{
    // With Param5 set, Flags is itself the bit index, in bit area 0, and neither AreaFormat nor
    // Address is used.
    if (t.Param5[s] != 0)
        return {false, 0, t.Flags[s], 0};
    // AreaFormat 0x35 splits into code 3 and bit 5. If the code is a word code, that is bit 5 of
    // the word at Address; otherwise the bit area is 3 - 2 = 1, and BitAddress turns address and
    // bit into an index.
    const int c = t.AreaFormat[s] >> 4;
    const int b = t.AreaFormat[s] & 15;
    if (shell::IsWordCode(c))
        return {true, c, t.Address[s], b};
    const auto area = static_cast<uint8_t>(c - 2);
    return {false, area, shell::BitAddress(protocols, area, t.Address[s], static_cast<uint8_t>(b)), 0};
}

// Shared by press and release, which differ only in next: it gets the style and the current bit
// and returns the new one, or nothing to leave image and link alone. Images is passed by value but
// holds references, so the writes reach the caller's images.
Frames writeButtonBit(Images images, const ButtonBit &target, std::optional<bool> (*next)(uint16_t, bool),
                      uint16_t style, Link link)
{
    Frames frames;
    if (target.inWord) {
        const int area = target.area;
        if (!insideArea(area, target.index, 1, images.words.perArea()))
            return frames;
        const auto address = static_cast<int>(target.index);
        const uint16_t word = images.words.read(area, address);
        // Only the one bit changes: in word 0x0009, setting bit 1 gives 0x000B and clearing bit 3
        // gives 0x0001. The frame carries the whole word, so the other fifteen bits go out as the
        // image holds them.
        const uint16_t mask = static_cast<uint16_t>(1u << target.bit);
        const auto value = next(style, (word & mask) != 0);
        if (!value)
            return frames;
        const auto changed = static_cast<uint16_t>(*value ? word | mask : word & ~mask);
        if (!images.words.write(area, address, changed))
            return frames;
        return wordFrames(link, images.words, area, address, 1);
    }
    if (!insideArea(target.area, target.index, 1, images.bits.perArea()))
        return frames;
    const auto index = static_cast<int>(target.index);
    const auto value = next(style, images.bits.read(target.area, index) != 0);
    // The empty case is tested first, so value is dereferenced only when it holds a bit. A refused
    // write ends without a frame.
    if (!value || !images.bits.write(target.area, index, *value ? 1 : 0))
        return frames;
    if (link == Link::Connected)
        add(frames, BitFrame(target.area, index, *value));
    return frames;
}

// The second parameter is there only to match the signature writeButtonBit expects. Style 0x2000
// gives mode 2, Momentary, and clears the bit; for the other modes the bit stays as the press left
// it.
std::optional<bool> releasedBit(uint16_t style, bool)
{
    if (static_cast<BitMode>(style >> 12) != BitMode::Momentary)
        return std::nullopt;
    return false;
}

// The 16-bit or 32-bit value at an address, as the refresh pass reads it.
int64_t sliderWord(const registers::WordImage &words, int area, int64_t address, bool wide)
{
    // A word past the end reads as 0, so a wide value starting at the last word gets a high half
    // of 0.
    const auto at = [&](int64_t a) { return a < words.perArea() ? words.read(area, static_cast<int>(a)) : 0u; };
    if (!wide)
        return at(address);
    // The low word comes first and the result is signed: 0xFFFE followed by 0xFFFF is -2. A single
    // word is not sign-extended, so 0xFFFE alone reads as 65534.
    return static_cast<int32_t>(at(address) | static_cast<uint32_t>(at(address + 1)) << 16);
}

} // namespace

// Copies the values out of the image at the moment of the call, so a change must be stored before
// its frame is built. An encoding failure also gives none.
std::optional<Frame> WordBlockFrame(const registers::WordImage &words, int area, int64_t address, int count)
{
    if (!insideArea(area, address, count, words.perArea()))
        return std::nullopt;
    link_frames::MsgRegisterBlock block{static_cast<uint16_t>(area), static_cast<uint16_t>(address), {}};
    block.values.resize(static_cast<size_t>(count));
    words.readBlock(area, static_cast<int>(address), block.values);
    auto bytes = link_frames::encode(block);
    return bytes ? std::optional<Frame>(std::move(*bytes)) : std::nullopt;
}

// The index travels in 16 bits, hence the second bound of 65536: without it that index would be
// sent as 0.
std::optional<Frame> BitFrame(int area, int64_t index, bool value)
{
    if (!insideArea(area, index, 1, std::min<int64_t>(registers::kBitsPerArea, 65536)))
        return std::nullopt;
    const link_frames::MsgBitBlock block{static_cast<uint16_t>(area), static_cast<uint16_t>(index),
                                         {static_cast<uint16_t>(value ? 1 : 0)}};
    auto bytes = link_frames::encode(block);
    return bytes ? std::optional<Frame>(std::move(*bytes)) : std::nullopt;
}

std::optional<uint16_t> NextState(uint16_t v, int32_t count)
{
    if (count <= 0)
        return std::nullopt;
    // Widened so that 65535 + 1 does not wrap before the comparison. With 3 states the values run
    // 0, 1, 2, 0, and a leftover 9 also goes to 0.
    const int64_t next = int64_t{v} + 1;
    return next > count - 1 ? uint16_t{0} : static_cast<uint16_t>(next);
}

std::optional<uint16_t> NextMultiState(const MultiStateStep &step)
{
    const int64_t v = step.value;
    if (step.bitPerState) {
        // Doubling can never leave 0, so the upward modes start from 0 with 1.
        const bool up = step.mode == 0 || step.mode == 2;
        if (up && v == 0)
            return uint16_t{1};
        // With a limit of 8, mode 0 runs 1, 2, 4, 8, 0 and mode 2 stays at 8. Mode 1 halves 8, 4,
        // 2, 1, 0 and returns to 8; mode 3 stays at 0.
        switch (step.mode) {
        case 0:
            return static_cast<uint16_t>(v < step.limit ? v * 2 : 0);
        case 2:
            return static_cast<uint16_t>(v < step.limit ? v * 2 : v);
        case 1:
            return static_cast<uint16_t>(v > 0 ? v / 2 : step.limit);
        case 3:
            return static_cast<uint16_t>(v / 2);
        default:
            return step.value;
        }
    }
    const int64_t n = step.count;
    if (n <= 0)
        return std::nullopt;
    // With 4 states, mode 0 goes from 3 to 0 and mode 1 from 0 to 3, while modes 2 and 3 stop at 3
    // and 0. A register holding 9 becomes 3 in mode 2, but 8 in the downward modes.
    switch (step.mode) {
    case 0:
        return static_cast<uint16_t>(v + 1 > n - 1 ? 0 : v + 1);
    case 1:
        return static_cast<uint16_t>(v == 0 ? n - 1 : v - 1);
    case 2:
        return static_cast<uint16_t>(std::min(v + 1, n - 1));
    case 3:
        return static_cast<uint16_t>(v == 0 ? 0 : v - 1);
    default:
        return step.value;
    }
}

std::optional<int64_t> SliderValue(const SliderClick &click)
{
    // An unknown orientation keeps the current value; it is still a result, so ClickSlider writes
    // it back unchanged.
    if (click.orientation < 0 || click.orientation > 3)
        return click.current;
    const bool reversed = click.orientation == 1 || click.orientation == 3;
    // Taking off half the pointer's width makes the click mean the pointer's middle. With length
    // 230 and style 20 the track is 200; a click at 115 gives position 100, which is 500 in a
    // range of 0 to 1000.
    const int64_t pos = std::max<int64_t>(0, int64_t{click.coordinate} - 5 - (click.style >> 1));
    const auto track = static_cast<uint16_t>(click.length - click.style - 10);
    // The track is the divisor below, so a length of 0 must leave here.
    if (track == 0)
        return std::nullopt;
    const int64_t min = click.min;
    const int64_t max = click.max;
    const int64_t target = (max - min) * pos / track + min;
    // A reversed slider is worked out on a mirrored scale and mirrored back at the end. In a range
    // of 0 to 100, a current value of 30 becomes 70, and a target of 80 there is returned as 20.
    int64_t cur = reversed ? max + min - click.current : click.current;
    // Step mode moves one step towards the click instead of jumping to it: flags 0x800A with value
    // 50 and target 80 give 60. Both directions stop at the end of the range.
    if ((click.flags & 0x8000) != 0) {
        const int64_t step = click.flags & 0x7FFF;
        if (cur < target)
            cur = std::min(cur + step, max);
        else
            cur = cur > min + step ? cur - step : min;
    } else {
        // Only the upper end needs a bound: the position is never below 0, so with min not above
        // max the target cannot fall below min, but a click beyond the track overshoots max.
        cur = std::min(target, max);
    }
    return reversed ? max + min - cur : cur;
}

// The mode is the top four bits of the style, so 0x3000 toggles and 0x4000 upwards gives none. A
// momentary press writes 1 just as Set does; the 0 comes from releasedBit.
std::optional<bool> BitButtonValue(uint16_t style, bool current)
{
    switch (static_cast<BitMode>(style >> 12)) {
    case BitMode::Set:
    case BitMode::Momentary:
        return true;
    case BitMode::Reset:
        return false;
    case BitMode::Toggle:
        return !current;
    }
    return std::nullopt;
}

// Sends the value words but does not write them, as the keypad's StoreEntry has already done so.
// After a cancelled keypad the frame simply carries the words as they stand.
Frames AfterKeypad(Images images, const ElementTable &table, int slot, Link link)
{
    const auto s = static_cast<size_t>(slot);
    Frames frames;
    if (link != Link::Connected)
        return frames;
    const drawing::RegisterCode code = drawing::DecodeRegisterCode(table.AreaFormat[s]);
    int count = code.width == drawing::ValueWidth::Word16 ? 1 : 2;
    // The keypad stored the low word of a three-register value (32-bit or float) two on; the PLC
    // must get it too, or the next read brings back the old low word.
    if (code.width != drawing::ValueWidth::Word16 && drawing::UsesThreeRegisters(images.protocols, code.area))
        count = 3;
    add(frames, WordBlockFrame(images.words, code.area, table.Address[s], count));

    const std::string_view text2 = table.Text2[s].view();
    const int32_t control = shell::HexFieldToInt(text2, 1, 4);
    // Bit 0x10 of the control field turns the extra bit write on, and 0x20 inverts it: 0x10 sets
    // the bit, 0x30 clears it. The bit lies in bit area 0, and its frame is added only if the
    // image took the write.
    if ((control & 0x10) != 0) {
        const int32_t index = shell::HexFieldToInt(text2, 5, 4);
        const bool value = (control & 0x20) == 0;
        if (images.bits.write(0, index, value ? 1 : 0))
            add(frames, BitFrame(0, index, value));
    }
    return frames;
}

Frames AfterTextKeyboard(Images images, const ElementTable &table, int slot, Link link)
{
    const auto s = static_cast<size_t>(slot);
    // The area sits in Flags from bit 2 up, so 0x000C means area 3.
    const int area = (table.Flags[s] >> 2) & 0xFF;
    const int length = table.AreaFormat[s];
    // AreaFormat is a length here, not a format. A length of 5 takes 6 words for a monogram and 3
    // for a string, which packs two to a word and rounds up.
    const int count = table.Kind[s] == ekMonogram ? length + 1 : (length + 1) >> 1;
    return wordFrames(link, images.words, area, table.Address[s], count);
}

Frames StepStateText(Images images, const ElementTable &table, int slot, Link link)
{
    const auto s = static_cast<size_t>(slot);
    const int area = (table.Flags[s] >> 2) & 0xFF;
    const int address = table.Address[s];
    // For a state text AreaFormat is the number of states. A count of 0 gives no next state, and
    // nothing is written.
    const auto next = NextState(images.words.read(area, address), table.AreaFormat[s]);
    if (!next || !images.words.write(area, address, *next))
        return {};
    return wordFrames(link, images.words, area, address, 1);
}

Frames ReleaseStateText(Images images, const ElementTable &table, int slot, Link link)
{
    const auto s = static_cast<size_t>(slot);
    const int area = (table.Flags[s] >> 2) & 0xFF;
    // Opt2 marks the momentary kind and is tested before the write, so the release of any other
    // state text keeps the state its press chose.
    if (table.Opt2[s] == 0 || !images.words.write(area, table.Address[s], 0))
        return {};
    return wordFrames(link, images.words, area, table.Address[s], 1);
}

Frames PressBitButton(Images images, const ElementTable &table, int slot, Link link)
{
    const auto s = static_cast<size_t>(slot);
    return writeButtonBit(images, buttonBit(table, s, images.protocols), &BitButtonValue, table.Style[s], link);
}

// May be called for every release: releasedBit returns nothing unless the button is momentary. The
// target is worked out again from the table, so it matches the press as long as the columns are
// unchanged.
Frames ReleaseBitButton(Images images, const ElementTable &table, int slot, Link link)
{
    const auto s = static_cast<size_t>(slot);
    return writeButtonBit(images, buttonBit(table, s, images.protocols), &releasedBit, table.Style[s], link);
}

Frames ClickSlider(Images images, const ElementTable &table, int slot, int x, int y, Link link)
{
    const auto s = static_cast<size_t>(slot);
    const int format = table.AreaFormat[s] & 15;
    // Format 0 takes one word, formats 1 and 2 take two.
    const int words = format == 2 ? 2 : format + 1;
    const bool wide = words == 2;
    const int area = table.AreaFormat[s] >> 4;
    // Checked before the first read, because sliderWord tests only the address against the end of
    // the area.
    if (area >= registers::kAreaCount)
        return {};
    const registers::WordImage &image = images.words;
    SliderClick click;
    // With Opt2 set, the low 16 bits of Param2 are the address of a register holding the minimum,
    // in the slider's own area; otherwise Param2 is the minimum itself. Opt3 and Param1 do the
    // same for the maximum.
    click.min = table.Opt2[s] != 0 ? sliderWord(image, area, table.Param2[s] & 0xFFFF, wide) : table.Param2[s];
    click.max = table.Opt3[s] != 0 ? sliderWord(image, area, table.Param1[s] & 0xFFFF, wide) : table.Param1[s];
    click.current = sliderWord(image, area, table.Address[s], wide);
    click.orientation = table.Param3[s];
    const bool vertical = click.orientation == 2 || click.orientation == 3;
    click.coordinate = vertical ? y : x;
    click.length = vertical ? table.Height[s] : table.Width[s];
    click.style = table.Style[s];
    click.flags = table.Flags[s];
    const auto value = SliderValue(click);
    if (!value)
        return {};
    // Splits the value low word first, as sliderWord joins it: 70000 is 0x11170 and is stored as
    // 0x1170, 0x0001. The unsigned cast keeps the bit pattern of negative values.
    const auto bits = static_cast<uint32_t>(*value);
    const std::array<uint16_t, 2> stored{static_cast<uint16_t>(bits), static_cast<uint16_t>(bits >> 16)};
    if (!storeWords(images.words, area, table.Address[s], std::span(stored).first(wide ? 2 : 1)))
        return {};
    return wordFrames(link, images.words, area, table.Address[s], words);
}

Frames StepMultiStateSwitch(Images images, const ElementTable &table, int slot, Link link)
{
    const auto s = static_cast<size_t>(slot);
    // The area is the low byte of Flags here, without the shift by two that state texts use.
    const int area = table.Flags[s] & 0xFF;
    const int address = table.Address[s];
    // Filled by position: value, mode, bitPerState, limit, count. Limit and count have the same
    // type, so swapping them would compile and step wrongly.
    const MultiStateStep step{images.words.read(area, address), table.Param2[s], table.Opt3[s] != 0, table.Param1[s],
                              table.AreaFormat[s]};
    const auto next = NextMultiState(step);
    if (!next || !images.words.write(area, address, *next))
        return {};
    return wordFrames(link, images.words, area, address, 1);
}

Frames ChooseDropDown(Images images, const ElementTable &table, int slot, int item, Link link)
{
    const auto s = static_cast<size_t>(slot);
    const int area = table.Flags[s] & 0xFF;
    // The item's index itself is the value stored. A negative index, such as -1 for no selection,
    // must be refused before the cast, which would make it 65535.
    if (item < 0 || !images.words.write(area, table.Address[s], static_cast<uint16_t>(item)))
        return {};
    return wordFrames(link, images.words, area, table.Address[s], 1);
}

} // namespace operator_input
