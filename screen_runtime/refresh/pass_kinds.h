// The per-kind steps of the refresh pass, and what every step shares.
#pragma once

#include "screen_runtime/refresh/refresh_pass.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace screen_refresh {

// The clock of one pass, asked of the sink once and only when an element shows it, and its texts,
// made only when an element's own second differs from it.
struct PassClock {
    std::optional<int64_t> second;
    std::optional<std::string> date;
    std::optional<std::string> time;
};

// The words of one element's range, checked against the image once. Words past the end of the
// area read as 0, as a single register there does.
class WordSpan {
public:
    WordSpan(registers::AtomicCells<uint16_t> cells, size_t count) : cells_(cells), count_(count) {}

    uint16_t operator[](size_t i) const { return i < cells_.size() ? cells_.load(i) : 0; }
    // How many of the words lie inside the area: the rest read as 0.
    size_t inside() const { return cells_.size(); }
    // The range, or as much of it as out holds, copied into out.
    std::span<const uint16_t> copy(std::span<uint16_t> out) const
    {
        const size_t n = std::min(count_, out.size());
        for (size_t i = 0; i < n; ++i)
            out[i] = (*this)[i];
        return out.first(n);
    }

private:
    registers::AtomicCells<uint16_t> cells_;
    size_t count_;
};

// What a state text is made from; with its length it names the source a control keeps.
enum class TextFrom : uint8_t { Words = 1, Sum, Date, Time };

// One slot of one pass.
class SlotPass {
public:
    // counting: the 100 ms pass, which moves the counters; not a drawing between passes.
    SlotPass(PassInputs &in, RefreshSink &sink, RefreshPass &pass, PassClock &clock, int slot, bool counting);

    screen_model::ElementTable &e;
    SlotControl &ctl;
    RefreshSink &sink;
    RefreshPass &pass;
    const int slot;
    const bool counting;
    const bool pending;   // the read scheme is being rebuilt
    // The ranges read are noted: not by a drawing between passes, which reads what the pass
    // noted, nor by a pass that keeps nothing for the next.
    const bool noting;

    // Registers outside the images read as 0.
    WordSpan span(int area, int64_t address, size_t count) const
    {
        return {in_.words.cells(area, address, count), count};
    }
    uint16_t W(int area, int64_t address) const { return span(area, address, 1)[0]; }
    uint8_t B(int area, int64_t index) const
    {
        return index >= 0 && index < in_.bits.perArea() ? in_.bits.read(area, static_cast<int>(index)) : 0;
    }
    int32_t bitIndex(int area, int32_t address, int bit) const;
    int32_t newestAlarm() const { return in_.NewestAlarm; }
    const shell::LinkProtocols &protocols() const { return in_.protocols; }
    const registers::WordImage &words() const { return in_.words; }

    // Appends an entry while the scheme is being rebuilt; the range is one the slot reads.
    void entry(int isBit, int area, int64_t address, int64_t count)
    {
        if (pending)
            addEntry(isBit, area, address, count);
        reads(isBit, area, address, count);
    }
    // A range the slot reads that the scheme does not name.
    void reads(int isBit, int area, int64_t address, int64_t count)
    {
        if (noting)
            noteRead(isBit, area, address, count);
    }
    // After the step: the ranges noted in an earlier pass that this one no longer read go.
    void keepReads();

    void show(bool visible);
    void enable(bool enabled);
    // True when the key differs from the stored one, which then takes it.
    bool changeKey(int32_t key);
    bool changeHint(std::string_view text);
    // True when the state text made from the source differs from the hint, which then takes it;
    // make() is called only when the source differs from the one the hint was made from.
    template <class Make>
    bool changeText(TextFrom from, uint8_t length, std::span<const uint16_t> source, Make make)
    {
        const auto tag = static_cast<uint16_t>(static_cast<unsigned>(from) << 8 | length);
        if (ctl.source.holds(tag, source, ctl.Hint))
            return false;
        const bool changed = changeHint(make());
        ctl.source.keep(tag, source, ctl.Hint);
        return changed;
    }
    void render() { sink.Render(slot); }

    // The pass's clock second, and its texts.
    int64_t clockSecond();
    std::string_view dateText();
    std::string_view timeText();

private:
    void addEntry(int isBit, int area, int64_t address, int64_t count);
    void noteRead(int isBit, int area, int64_t address, int64_t count);

    PassInputs &in_;
    PassClock &clock_;
    size_t readsNoted_ = 0;
};

// What every kind's step reads first: its slot as an index of the table, one bit of a field, and
// the low 16 bits of a parameter.
constexpr size_t at(const SlotPass &p) { return static_cast<size_t>(p.slot); }
constexpr bool bitOf(uint32_t value, int bit) { return ((value >> bit) & 1u) != 0; }
constexpr uint16_t low16(int32_t value) { return static_cast<uint16_t>(value); }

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
