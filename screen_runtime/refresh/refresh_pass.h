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
#include <cstdint>
#include <optional>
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

class RefreshPass {
public:
    PassResult Timer1Timer(PassInputs &in, RefreshSink &sink);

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

private:
    void noteEnd(PassResult &result);

    std::optional<int> lastEndedAt_;
    int endsInARow_ = 0;
};

// The control name of a slot's element as the renderers find it: "NImage", "NewMemo" (kind 19)
// or "NewQRCode" (kind 46) followed by the slot.
std::string ControlNameOf(int kind, int slot);

} // namespace screen_refresh
