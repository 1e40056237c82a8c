// The 100 ms refresh pass of a screen window: every slot's value read from the register images,
// its renderer called only when that value changed, and on request the read scheme rebuilt.
#pragma once

#include "screen_model/screen_model.h"
#include "screen_runtime/refresh/control_table.h"
#include "screen_runtime/refresh/read_scheme.h"
#include "shell/helpers/helpers.h"
#include "shell/registers/register_images.h"

#include <array>
#include <bitset>
#include <cstring>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace screen_refresh {

// What the pass asks of the screen window's controls. A call may throw: the pass then ends at
// that slot, and the next pass starts again at slot 0. A slot without a control is skipped, so
// that one element that could not be made never freezes the rest of the screen.
class RefreshSink {
public:
    // The renderer of the slot's kind.
    virtual void Render(int slot) = 0;
    virtual void ShowControl(int slot, bool visible) = 0;
    virtual void EnableControl(int slot, bool enabled) = 0;
    virtual void RunGif(int slot, bool running) = 0;
    // Plays "s" + number + ".wav" of the run folder, without waiting.
    virtual void PlaySound(int number) = 0;
    // Sets the QR code control's code and repaints it.
    virtual void SetQRCode(int slot, std::string_view code) = 0;
    // The shown notepad reloads its file when the file changed.
    virtual void RefreshNotepad(int slot) = 0;
    // The platform clock in whole seconds since 1970, asked once in a pass that shows the clock.
    virtual int64_t ClockSecond() = 0;
    // That second as the platform's short date and long time text: asked only when an element's
    // second moved on, once in a pass.
    virtual std::string DateText(int64_t second) = 0;
    virtual std::string TimeText(int64_t second) = 0;

protected:
    ~RefreshSink() = default;
};

struct PassInputs {
    screen_model::ScreenModel &model;
    ControlTable &controls;
    const registers::WordImage &words;
    const registers::BitImage &bits;
    shell::LinkProtocols protocols;      // header bytes 12 and 59
    int32_t NewestAlarm = 0;
};

struct PassResult {
    // The slot at which an exception ended the pass.
    std::optional<int> endedAt;
    // The first slot whose control creation never made; it and any like it were skipped.
    std::optional<int> missingControl;
    // The scheme was rebuilt in this pass and is now to be sent.
    bool sendScheme = false;
    // A slot that ended this pass and the ones before it and is skipped from now on.
    std::optional<int> skippedSlot;
};

// A register range a slot read in the last pass that reached it.
struct SlotRead {
    bool isBit = false;
    uint8_t area = 0;
    int64_t first = 0;
    int64_t count = 0;
};

// What the pass reads of a block or XY trend's hex parameter string (Text1 then Text2). Zero for
// the other kinds.
struct TrendParameters {
    int32_t pens = 0;            // pens in use
    int32_t points = 0;          // block trend: points per pen
    bool byRegister = false;     // block trend: shown only while a register holds a value
    int32_t showRegister = 0;
    int32_t showValue = 0;
    uint32_t extra = 0;          // block trend: bit 31 set adds a register to the sum
    bool operator==(const TrendParameters &) const = default;
};

TrendParameters ParseTrendParameters(int kind, std::string_view text1, std::string_view text2);

class RefreshPass {
public:
    // While the element table and the pass's inputs stay as they were, a pass visits the slots
    // that time moves (clocks, blinking, flows, the record trends, the alarm line, bars and gauges
    // drawn every pass, the sound and the notepad) and, of the others, only those a register they
    // read, their control, or a drawing of theirs changed since their last visit: every other step
    // would find what it found the last time. A pass that draws in more than kBusyDrawings slots
    // (a screen whose values all move) is followed by one that visits every slot and notes for the
    // slots only what the drawing between passes needs. Every kFullPassEvery-th pass visits them
    // all the same.
    PassResult Timer1Timer(PassInputs &in, RefreshSink &sink);
    static constexpr int kFullPassEvery = 10;
    static constexpr int kBusyDrawings = 64;
    // The next pass visits every slot: for a caller that changed a control's state, which the
    // pass cannot see.
    void VisitAll() { settled_ = false; }
    // True when the last pass visited only what time moves and what changed.
    bool lastPassSkipped() const { return lastSkipped_; }
    // How many slots the last pass stepped.
    int lastPassVisited() const { return lastVisited_; }

    // Draws now, between two passes, the elements that read a register the link just changed, each
    // by the step the pass runs for it, so that a value the PLC sends is not left for the next tick.
    // Nothing the pass counts moves: not its ticks, nor a lamp's blink or a flow's phase; and the
    // kinds that count passes or act when handled (the alarm line, record trends, the arc gauge,
    // the sound, the notepad) wait for the pass. The slots read what the pass last saw them read.
    PassResult DrawChanged(PassInputs &in, const registers::ImageChanged &changed, RefreshSink &sink);

    uint8_t TickCount = 0;           // 0..20
    bool TrendTick = false;          // true during one pass in 21
    bool ReadSchemePending = false;
    ReadScheme scheme;
    // What each slot read, kept by the pass.
    std::array<std::vector<SlotRead>, screen_model::kSlotCount> reads;

    // A slot whose drawing ends kFailedPassesBeforeSkip passes in a row would keep a pending
    // scheme from ever going out, and the slots after it from being drawn: it is skipped.
    static constexpr int kFailedPassesBeforeSkip = 3;
    std::bitset<screen_model::kSlotCount> skipped;

    // The slot's trend parameters, parsed again only when its kind or texts differ from those
    // they were parsed from: the pass runs ten times a second, the texts change with the screen.
    const TrendParameters &trendParameters(const screen_model::ElementTable &e, size_t slot);

    // Whether this pass notes the ranges each slot reads: not in a pass that follows a busy one,
    // which the next pass does not skip from.
    bool notingReads() const { return noting_; }

private:
    void noteEnd(PassResult &result);

    std::optional<int> lastEndedAt_;
    int endsInARow_ = 0;

    // What the last pass saw, and whether it changed nothing that a later one would change back.
    struct Seen {
        const screen_model::ScreenModel *model = nullptr;
        const ControlTable *controls = nullptr;
        uint64_t words = 0;
        uint64_t bits = 0;
        shell::LinkProtocols protocols{};
        int32_t newestAlarm = 0;
    };
    // A control's state as the slot's last visit left it: others write it too (the stars of a
    // disabled string, a window that reuses the control), and the next pass must see what they
    // wrote.
    struct ControlSeen {
        bool exists = false;
        bool visible = true;
        bool enabled = true;
        int32_t Tag = 0;
        std::string Hint;
        bool operator==(const SlotControl &c) const
        {
            return Tag == c.Tag && exists == c.exists && visible == c.visible && enabled == c.enabled && sameText(Hint, c.Hint);
        }
        // Hints are short: eight bytes at a time, without a call.
        static bool sameText(const std::string &a, const std::string &b)
        {
            const size_t n = a.size();
            if (n != b.size())
                return false;
            size_t i = 0;
            for (; i + 8 <= n; i += 8) {
                uint64_t x = 0;
                uint64_t y = 0;
                std::memcpy(&x, a.data() + i, 8);
                std::memcpy(&y, b.data() + i, 8);
                if (x != y)
                    return false;
            }
            for (; i < n; ++i) {
                if (a[i] != b[i])
                    return false;
            }
            return true;
        }
    };
    // The element fields the steps read, as the last pass left them.
    struct StepFields {
        screen_model::PerSlot<uint8_t> Kind, AreaFormat, Opt1, Opt2, Opt3, Param5;
        screen_model::PerSlot<uint16_t> Address, Param3, Style, Flags, Param4;
        screen_model::PerSlot<int32_t> Param1, Param2;
    };
    bool stepFieldsUnchanged(const screen_model::ElementTable &e) const;
    bool inputsUnchangedSinceLastPass(const PassInputs &in) const;
    // A slot that the pass may skip needs a visit all the same.
    bool slotMoved(const PassInputs &in, size_t slot, bool wordsMoved, bool bitsMoved) const;
    void remember(const PassInputs &in, std::span<const uint8_t> visited, bool tableMoved);
    void rememberScreen();
    bool controlsAsSeen(const PassInputs &in) const;

    // Slots in slot order, listed by the pass that visits every slot.
    struct SlotList {
        std::array<uint8_t, screen_model::kSlotCount> numbers{};
        size_t count = 0;
        void clear() { count = 0; }
        void push(size_t slot) { numbers[count++] = static_cast<uint8_t>(slot); }
        std::span<const uint8_t> all() const { return std::span(numbers).first(count); }
    };

    bool settled_ = false;
    bool noting_ = true;
    bool lastSkipped_ = false;
    int lastVisited_ = 0;
    int passesSinceFull_ = 0;
    Seen seen_;
    // The pass itself moves counters in the table.
    StepFields stepFields_{};
    std::array<ControlSeen, screen_model::kSlotCount> controlsSeen_;
    // The ranges the screen's slots read, over each area from the lowest to the highest, and the
    // images' generations when the last full pass read them all: while nothing in these ranges
    // changed since, no slot need look at its own.
    registers::ChangedCells screenWords_;
    registers::ChangedCells screenBits_;
    uint64_t fullWords_ = 0;
    uint64_t fullBits_ = 0;
    bool screenChanged(const PassInputs &in, bool wordsMoved, bool bitsMoved, bool &words, bool &bits) const;
    // The images' generations before the slot's last visit read them.
    std::array<uint64_t, screen_model::kSlotCount> wordsVisited_{};
    std::array<uint64_t, screen_model::kSlotCount> bitsVisited_{};
    // Slots that drew in the last pass or between passes: the next pass steps them again.
    std::bitset<screen_model::kSlotCount> again_;
    // The slots with a step, as the last full pass found them; those of them a pass may skip, and
    // the others, which every pass visits; and the trends, whose texts the check of the table
    // compares.
    SlotList stepped_;
    SlotList timeMoved_;
    std::bitset<screen_model::kSlotCount> skippable_;
    SlotList trendSlots_;
    struct ParsedTrend {
        uint8_t kind = 0;
        screen_model::ShortString<50> text1;
        screen_model::ShortString<50> text2;
        TrendParameters parameters;
    };
    std::array<ParsedTrend, screen_model::kSlotCount> trends_{};
};

// The control name of a slot's element as the renderers find it: "NImage", "NewMemo" (kind 19)
// or "NewQRCode" (kind 46) followed by the slot.
std::string ControlNameOf(int kind, int slot);

} // namespace screen_refresh
