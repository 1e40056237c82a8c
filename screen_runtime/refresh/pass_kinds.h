// The per-kind steps of the refresh pass, and what every step shares.
#pragma once

#include "screen_runtime/refresh/refresh_pass.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace screen_refresh {

// The clock texts of one pass, asked of the sink once and only when an element shows them.
struct PassClock {
    std::optional<std::string> date;
    std::optional<std::string> time;
};

// One slot of one pass.
class SlotPass {
public:
    SlotPass(PassInputs &in, RefreshSink &sink, RefreshPass &pass, PassClock &clock, int slot);

    screen_model::ElementTable &e;
    SlotControl &ctl;
    RefreshSink &sink;
    RefreshPass &pass;
    const int slot;
    const bool pending;   // the read scheme is being rebuilt

    // Registers outside the images read as 0.
    uint16_t W(int area, int64_t address) const;
    uint8_t B(int area, int64_t index) const;
    int32_t bitIndex(int area, int32_t address, int bit) const;
    int32_t newestAlarm() const { return in_.NewestAlarm; }
    const shell::LinkProtocols &protocols() const { return in_.protocols; }
    const registers::WordImage &words() const { return in_.words; }
    // The string of up to maxLength characters stored two per word from the address.
    std::string_view wordsText(int area, int64_t address, uint8_t maxLength);

    // Appends an entry while the scheme is being rebuilt.
    void entry(int isBit, int area, int64_t address, int64_t count);

    void show(bool visible);
    void enable(bool enabled);
    // True when the key differs from the stored one, which then takes it.
    bool changeKey(int32_t key);
    bool changeHint(std::string_view text);
    void render() { sink.Render(slot); }

    std::string_view dateText();
    std::string_view timeText();
    // Text1 followed by Text2: the element's parameter string.
    std::string_view parameters();

private:
    PassInputs &in_;
    PassClock &clock_;
    std::array<char, 100> parameters_;   // filled before use: no clearing per slot
    std::array<char, 256> text_;
};

// The bit shown by kinds 1, 3, 16, 18, 34, 43 and 45, with its entry: 0 or 1 for an image bit,
// 0 or 2^b for a bit of a word (not shifted down).
int32_t ElementBit(SlotPass &p);
// The enable condition of kinds 2, 7, 9 and 31: its entry, which follows the value's entries,
// and its evaluation. True when the value is to be read; otherwise the
// condition disabled or hid the element.
void ConditionEntry(SlotPass &p);
bool ConditionAllowsValue(SlotPass &p);
// Shows the image only while bit `Style` of bit area 0 is 1, with its entry.
void VisibilityBit(SlotPass &p);

using KindStep = void (*)(SlotPass &);

void TextStep(SlotPass &p);
void RegisterStep(SlotPass &p);
void LampStep(SlotPass &p);
void DTextStep(SlotPass &p);
void FunKeyStep(SlotPass &p);
void ChTextStep(SlotPass &p);
void DateTimeStep(SlotPass &p);
void MonogramStep(SlotPass &p);
void MeterStep(SlotPass &p);
void BitManipulationStep(SlotPass &p);
void DrawLEDStep(SlotPass &p);
void HandStep(SlotPass &p);
void TrackBarStep(SlotPass &p);
void ChoiceStep(SlotPass &p);
void QRCodeStep(SlotPass &p);

void VirgateStep(SlotPass &p);
void BmpStep(SlotPass &p);
void FlowBlockStep(SlotPass &p);
void GifStep(SlotPass &p);
void MemoStep(SlotPass &p);
void ShapeStep(SlotPass &p);
void AlarmMessageStep(SlotPass &p);
void FanStep(SlotPass &p);
void SoundStep(SlotPass &p);

void LSTrendStep(SlotPass &p);
void SSTrendStep(SlotPass &p);
void XYTrendStep(SlotPass &p);

} // namespace screen_refresh
