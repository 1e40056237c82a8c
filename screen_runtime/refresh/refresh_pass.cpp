#include "screen_runtime/refresh/refresh_pass.h"

#include "screen_model/element_kinds.h"
#include "screen_runtime/refresh/pass_kinds.h"
#include "shell/helpers/helpers.h"

#include <algorithm>

namespace screen_refresh {

namespace {

using namespace screen_model;

// Kinds 0, 12-15, 17, 25, 27, 33, 35 and 38 have nothing to do in the pass.
constexpr std::array<KindStep, kLastKind + 1> kSteps = [] {
    std::array<KindStep, kLastKind + 1> steps{};
    steps[ekText] = TextStep;
    steps[ekRegister] = RegisterStep;
    steps[ekLamp] = LampStep;
    steps[ekLSTrend] = LSTrendStep;
    steps[ekVirgate] = VirgateStep;
    steps[ekBmp] = BmpStep;
    steps[ekDText] = DTextStep;
    steps[ekFunKey] = FunKeyStep;
    steps[ekChText] = ChTextStep;
    steps[ekDate] = DateTimeStep;
    steps[ekTime] = DateTimeStep;
    steps[ekFlowBlock] = FlowBlockStep;
    steps[ekGif] = GifStep;
    steps[ekMemo] = MemoStep;
    for (int kind : {ekRectangle, ekSunkenBox, ekRaisedBox, ekGradientBox5, ekGradientBox6, ekEllipse, ekConduit})
        steps[kind] = ShapeStep;
    steps[ekSSTrend] = SSTrendStep;
    steps[ekXYTrend] = XYTrendStep;
    steps[ekMonogram] = MonogramStep;
    steps[ekMeter] = MeterStep;
    steps[ekBitManipulation] = BitManipulationStep;
    steps[ekDrawLED] = DrawLEDStep;
    steps[ekHand] = HandStep;
    steps[ekTrackBar] = TrackBarStep;
    steps[ekDropDownBox] = ChoiceStep;
    steps[ekMultiStateSwitch] = ChoiceStep;
    steps[ekMultiStateView] = ChoiceStep;
    steps[ekAlarmMessage] = AlarmMessageStep;
    steps[ekFan] = FanStep;
    steps[ekSound] = SoundStep;
    steps[ekQRCode] = QRCodeStep;
    return steps;
}();

// The sound element is the one kind the pass handles without a control.
constexpr bool needsControl(int kind) { return kind != ekSound; }

// The arc gauge's drawing counts its blink, the alarm line and the record trends move on a count
// of passes, the sound plays and the notepad reads its file: all of these are the pass's alone.
constexpr bool drawnBetweenPasses(int kind)
{
    return kind != ekFan && kind != ekAlarmMessage && kind != ekLSTrend && kind != ekSound && kind != ekMemo;
}

bool readsChanged(const std::vector<SlotRead> &reads, const registers::ImageChanged &changed)
{
    return std::ranges::any_of(reads, [&](const SlotRead &r) {
        return (r.isBit ? changed.bits : changed.words).touches(r.area, r.first, r.count);
    });
}

} // namespace

std::string ControlNameOf(int kind, int slot)
{
    const char *prefix = kind == ekMemo ? "NewMemo" : kind == ekQRCode ? "NewQRCode" : "NImage";
    return prefix + std::to_string(slot);
}

PassResult RefreshPass::Timer1Timer(PassInputs &in, RefreshSink &sink)
{
    PassResult result;
    if (++TickCount > 20) {
        TickCount = 0;
        TrendTick = true;
    }
    if (ReadSchemePending)
        scheme.clear();
    PassClock clock;
    int slot = 0;
    try {
        for (; slot < kSlotCount; ++slot) {
            reads[static_cast<size_t>(slot)].clear();
            const int kind = in.model.ElementTable.Kind[static_cast<size_t>(slot)];
            const KindStep step = kind <= kLastKind ? kSteps[static_cast<size_t>(kind)] : nullptr;
            if (step == nullptr || skipped.test(static_cast<size_t>(slot)))
                continue;
            in.model.CurrentSlot = slot;
            if (needsControl(kind) && !in.controls[static_cast<size_t>(slot)].exists) {
                if (!result.missingControl)
                    result.missingControl = slot;
                continue;
            }
            SlotPass p(in, sink, *this, clock, slot, true);
            step(p);
        }
    } catch (...) {
        result.endedAt = slot;
    }
    noteEnd(result);
    // A scheme of part of the screen would leave the rest unpolled for as long as the screen is
    // shown: it stays pending until a pass has collected every slot.
    if (ReadSchemePending && !result.endedAt) {
        ReadSchemePending = false;
        result.sendScheme = true;
    }
    TrendTick = false;
    return result;
}

PassResult RefreshPass::DrawChanged(PassInputs &in, const registers::ImageChanged &changed, RefreshSink &sink)
{
    PassResult result;
    if (changed.empty())
        return result;
    PassClock clock;
    int slot = 0;
    try {
        for (; slot < kSlotCount; ++slot) {
            const auto s = static_cast<size_t>(slot);
            const int kind = in.model.ElementTable.Kind[s];
            const KindStep step = kind <= kLastKind ? kSteps[static_cast<size_t>(kind)] : nullptr;
            if (step == nullptr || !drawnBetweenPasses(kind) || !in.controls[s].exists || skipped.test(s)
                || !readsChanged(reads[s], changed))
                continue;
            in.model.CurrentSlot = slot;
            SlotPass p(in, sink, *this, clock, slot, false);
            step(p);
        }
    } catch (...) {
        result.endedAt = slot;
    }
    return result;
}

SlotPass::SlotPass(PassInputs &in, RefreshSink &sinkRef, RefreshPass &passRef, PassClock &clock, int slotNumber,
                   bool countingPass)
    : e(in.model.ElementTable), ctl(in.controls[static_cast<size_t>(slotNumber)]), sink(sinkRef), pass(passRef),
      slot(slotNumber), counting(countingPass), pending(countingPass && passRef.ReadSchemePending), in_(in),
      clock_(clock)
{
}

int32_t SlotPass::bitIndex(int area, int32_t address, int bit) const
{
    return shell::BitAddress(in_.protocols, static_cast<uint8_t>(area), address, static_cast<uint8_t>(bit));
}

void SlotPass::entry(int isBit, int area, int64_t address, int64_t count)
{
    if (pending)
        pass.scheme.ReadTabScheme(isBit, area, address, count);
    reads(isBit, area, address, count);
}

void SlotPass::reads(int isBit, int area, int64_t address, int64_t count)
{
    // A drawing between passes reads what the pass noted, and notes nothing.
    if (counting && area >= 0 && area < registers::kAreaCount)
        pass.reads[static_cast<size_t>(slot)].push_back({isBit != 0, static_cast<uint8_t>(area), address, count});
}

void SlotPass::show(bool visible)
{
    if (ctl.visible == visible)
        return;
    ctl.visible = visible;
    sink.ShowControl(slot, visible);
}

void SlotPass::enable(bool enabled)
{
    if (ctl.enabled == enabled)
        return;
    ctl.enabled = enabled;
    sink.EnableControl(slot, enabled);
}

bool SlotPass::changeKey(int32_t key)
{
    if (ctl.Tag == key)
        return false;
    ctl.Tag = key;
    return true;
}

bool SlotPass::changeHint(std::string_view text)
{
    if (ctl.Hint == text)
        return false;
    ctl.Hint.assign(text);
    return true;
}

int64_t SlotPass::clockSecond()
{
    if (!clock_.second)
        clock_.second = sink.ClockSecond();
    return *clock_.second;
}

std::string_view SlotPass::dateText()
{
    if (!clock_.date)
        clock_.date = sink.DateText(clockSecond());
    return *clock_.date;
}

std::string_view SlotPass::timeText()
{
    if (!clock_.time)
        clock_.time = sink.TimeText(clockSecond());
    return *clock_.time;
}

std::string_view SlotPass::parameters()
{
    const std::string_view t1 = e.Text1[static_cast<size_t>(slot)].view();
    const std::string_view t2 = e.Text2[static_cast<size_t>(slot)].view();
    const size_t n1 = std::min(t1.size(), parameters_.size());
    const size_t n2 = std::min(t2.size(), parameters_.size() - n1);
    std::copy_n(t1.data(), n1, parameters_.data());
    std::copy_n(t2.data(), n2, parameters_.data() + n1);
    return {parameters_.data(), n1 + n2};
}

int32_t ElementBit(SlotPass &p)
{
    const auto s = static_cast<size_t>(p.slot);
    const int c = p.e.AreaFormat[s] >> 4;
    const int b = p.e.AreaFormat[s] & 15;
    const uint16_t address = p.e.Address[s];
    if (shell::IsWordCode(c)) {
        p.entry(0, c, address, 1);
        return p.W(c, address) & (1 << b);
    }
    const int area = c - 2;
    const int32_t index = p.bitIndex(area, address, b);
    p.entry(1, area, index, 1);
    return p.B(area, index);
}

void ConditionEntry(SlotPass &p)
{
    const auto s = static_cast<size_t>(p.slot);
    if (p.e.Param5[s] > 15)
        p.entry(1, 0, p.e.Param4[s], 1);
}

bool ConditionAllowsValue(SlotPass &p)
{
    const auto s = static_cast<size_t>(p.slot);
    const uint8_t mode = p.e.Param5[s];
    const uint16_t bit = p.e.Param4[s];
    const int when = mode >> 4;
    const uint8_t value = p.B(0, bit);
    const bool active = (when == 1 && value == 1) || (when == 2 && value == 0);
    if (!active) {
        p.show(true);
        p.enable(true);
        return true;
    }
    switch (mode & 15) {
    case 0:
        if (p.ctl.enabled) {
            p.enable(false);
            p.ctl.Tag = kDisabledKey;
            if (p.e.Kind[s] == ekChText)
                p.ctl.Hint = "******";
            p.render();
        }
        break;
    case 1:
        p.show(false);
        break;
    default:
        break;
    }
    return false;
}

void VisibilityBit(SlotPass &p)
{
    const uint16_t bit = p.e.Style[static_cast<size_t>(p.slot)];
    p.entry(1, 0, bit, 1);
    p.show(p.B(0, bit) == 1);
}

void RefreshPass::noteEnd(PassResult &result)
{
    if (!result.endedAt) {
        lastEndedAt_.reset();
        endsInARow_ = 0;
        return;
    }
    endsInARow_ = result.endedAt == lastEndedAt_ ? endsInARow_ + 1 : 1;
    lastEndedAt_ = result.endedAt;
    if (endsInARow_ < kFailedPassesBeforeSkip)
        return;
    skipped.set(static_cast<size_t>(*result.endedAt));
    result.skippedSlot = result.endedAt;
    lastEndedAt_.reset();
    endsInARow_ = 0;
}

} // namespace screen_refresh
