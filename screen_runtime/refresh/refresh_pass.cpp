#include "screen_runtime/refresh/refresh_pass.h"

#include "screen_model/element_kinds.h"
#include "screen_runtime/refresh/pass_kinds.h"
#include "shell/helpers/helpers.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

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

// The kinds whose step is a function of the registers, the element and its control alone and
// that draw only what changed: with none of these changed a second step finds nothing to do.
// Clocks, blinking lamps, flows, the alarm line, the record trends, bars and the arc gauge (drawn
// in every pass), the sound and the notepad move with time or outside the images.
constexpr std::array<bool, kLastKind + 1> kOnlyInputs = [] {
    std::array<bool, kLastKind + 1> only{};
    for (int kind : {ekText, ekRegister, ekDText, ekFunKey, ekChText, ekBmp, ekGif, ekRectangle, ekSunkenBox, ekRaisedBox,
                     ekGradientBox5, ekGradientBox6, ekEllipse, ekConduit, ekSSTrend, ekXYTrend, ekMonogram, ekMeter,
                     ekBitManipulation, ekHand, ekTrackBar, ekDropDownBox, ekMultiStateSwitch, ekMultiStateView, ekQRCode,
                     ekLamp, ekDrawLED})
        only[static_cast<size_t>(kind)] = true;
    return only;
}();

bool movesOnlyWithItsInputs(const ElementTable &e, size_t s)
{
    const int kind = e.Kind[s];
    if (kind == ekLamp)
        return e.Opt3[s] == 0;   // not blinking
    if (kind == ekDrawLED)
        return e.Param5[s] != 1 && e.Param5[s] != 2;   // not the date or the time
    return kOnlyInputs[static_cast<size_t>(kind)];
}

// The steps that keep counters in the element table: blinking, the flow's phase, the alarm
// line's pace, the sound's arming.
constexpr bool keepsCountsInTable(int kind)
{
    return kind == ekLamp || kind == ekFlowBlock || kind == ekAlarmMessage || kind == ekSound;
}

// Hands every call on to the window's sink, counting those that change what is shown.
class NoticingSink final : public RefreshSink {
public:
    explicit NoticingSink(RefreshSink &sink) : sink_(sink) {}
    long changes = 0;

    void Render(int slot) override { ++changes, sink_.Render(slot); }
    void ShowControl(int slot, bool visible) override { ++changes, sink_.ShowControl(slot, visible); }
    void EnableControl(int slot, bool enabled) override { ++changes, sink_.EnableControl(slot, enabled); }
    void RunGif(int slot, bool running) override { ++changes, sink_.RunGif(slot, running); }
    void PlaySound(int number) override { ++changes, sink_.PlaySound(number); }
    void SetQRCode(int slot, std::string_view code) override { ++changes, sink_.SetQRCode(slot, code); }
    void RefreshNotepad(int slot) override { ++changes, sink_.RefreshNotepad(slot); }
    int64_t ClockSecond() override { return sink_.ClockSecond(); }
    std::string DateText(int64_t second) override { return sink_.DateText(second); }
    std::string TimeText(int64_t second) override { return sink_.TimeText(second); }

private:
    RefreshSink &sink_;
};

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

// The element fields the steps read, one array each: where an element lies, its size and its
// colours are the renderers' business, and its texts only a trend's step reads.
template <class Kept, class Table, class Each>
void eachStepField(Kept &kept, Table &table, Each each)
{
    each(kept.Kind, table.Kind);
    each(kept.AreaFormat, table.AreaFormat);
    each(kept.Opt1, table.Opt1);
    each(kept.Opt2, table.Opt2);
    each(kept.Opt3, table.Opt3);
    each(kept.Param5, table.Param5);
    each(kept.Address, table.Address);
    each(kept.Param3, table.Param3);
    each(kept.Style, table.Style);
    each(kept.Flags, table.Flags);
    each(kept.Param4, table.Param4);
    each(kept.Param1, table.Param1);
    each(kept.Param2, table.Param2);
}

bool RefreshPass::stepFieldsUnchanged(const ElementTable &e) const
{
    bool same = true;
    eachStepField(stepFields_, e, [&](const auto &kept, const auto &now) {
        same = same && std::memcmp(kept.data(), now.data(), sizeof kept) == 0;
    });
    // A trend's texts are those its parameters were parsed from when the pass last visited it.
    for (const uint8_t slot : trendSlots_.all()) {
        const auto s = size_t{slot};
        if (same)
            same = trends_[s].kind == e.Kind[s] && trends_[s].text1 == e.Text1[s] && trends_[s].text2 == e.Text2[s];
    }
    return same;
}

bool RefreshPass::inputsUnchangedSinceLastPass(const PassInputs &in) const
{
    return settled_ && !ReadSchemePending && seen_.model == &in.model && seen_.controls == &in.controls
           && seen_.protocols.link1 == in.protocols.link1 && seen_.protocols.link2 == in.protocols.link2
           && seen_.newestAlarm == in.NewestAlarm && stepFieldsUnchanged(in.model.ElementTable);
}

bool RefreshPass::screenChanged(const PassInputs &in, bool wordsMoved, bool bitsMoved, bool &words, bool &bits) const
{
    words = false;
    bits = false;
    for (int area = 0; area < registers::kAreaCount; ++area) {
        if (const auto span = screenWords_.span(area); wordsMoved && span && !words)
            words = in.words.changedSince(area, span->first, span->last - span->first + 1, fullWords_);
        if (const auto span = screenBits_.span(area); bitsMoved && span && !bits)
            bits = in.bits.changedSince(area, span->first, span->last - span->first + 1, fullBits_);
    }
    return words || bits;
}

bool RefreshPass::controlsAsSeen(const PassInputs &in) const
{
    for (const uint8_t slot : stepped_.all()) {
        if (skippable_[slot] && !(controlsSeen_[slot] == in.controls[slot]))
            return false;
    }
    return true;
}

bool RefreshPass::slotMoved(const PassInputs &in, size_t slot, bool wordsMoved, bool bitsMoved) const
{
    if (again_[slot] || !(controlsSeen_[slot] == in.controls[slot]))
        return true;
    if (!wordsMoved && !bitsMoved)
        return false;
    for (const SlotRead &r : reads[slot]) {
        if (r.isBit ? bitsMoved && in.bits.changedSince(r.area, r.first, r.count, bitsVisited_[slot])
                    : wordsMoved && in.words.changedSince(r.area, r.first, r.count, wordsVisited_[slot]))
            return true;
    }
    return false;
}

// The visited slots' controls and generations, and the table when the pass or a drawing may have
// written it: what the next pass compares to find the slots it may skip.
void RefreshPass::remember(const PassInputs &in, std::span<const uint8_t> visited, bool tableMoved)
{
    seen_ = {&in.model, &in.controls, seen_.words, seen_.bits, in.protocols, in.NewestAlarm};
    if (tableMoved)
        eachStepField(stepFields_, in.model.ElementTable, [](auto &kept, const auto &now) { kept = now; });
    for (const uint8_t slot : visited) {
        const SlotControl &c = in.controls[slot];
        if (!(controlsSeen_[slot] == c))
            controlsSeen_[slot] = {c.exists, c.visible, c.enabled, c.Tag, c.Hint};
        wordsVisited_[slot] = seen_.words;
        bitsVisited_[slot] = seen_.bits;
    }
}

void RefreshPass::rememberScreen()
{
    screenWords_ = {};
    screenBits_ = {};
    for (const uint8_t slot : stepped_.all()) {
        for (const SlotRead &r : reads[slot]) {
            if (r.count > 0)
                (r.isBit ? screenBits_ : screenWords_)
                    .add(r.area, static_cast<int>(std::clamp<int64_t>(r.first, 0, INT32_MAX)),
                         static_cast<int>(std::clamp<int64_t>(r.first + r.count - 1, 0, INT32_MAX)));
        }
    }
    fullWords_ = seen_.words;
    fullBits_ = seen_.bits;
}

PassResult RefreshPass::Timer1Timer(PassInputs &in, RefreshSink &windowSink)
{
    PassResult result;
    if (++TickCount > 20) {
        TickCount = 0;
        TrendTick = true;
    }
    // Taken before any slot reads: a write while the pass runs is seen by the next one.
    const uint64_t wordsNow = in.words.generation();
    const uint64_t bitsNow = in.bits.generation();
    const bool skip = ++passesSinceFull_ < kFullPassEvery && inputsUnchangedSinceLastPass(in);
    if (!skip)
        passesSinceFull_ = 0;
    if (ReadSchemePending)
        scheme.clear();
    bool wordsMoved = wordsNow != seen_.words;
    bool bitsMoved = bitsNow != seen_.bits;
    seen_.words = wordsNow;
    seen_.bits = bitsNow;
    NoticingSink sink(windowSink);
    // The slots that drew, of those that move only with their inputs: one that drew may find its
    // own drawing's traces in the next pass, which steps it again.
    SlotList drew;
    bool countsInTable = false;
    PassClock clock;
    // The slots visited that a pass may skip: what the next pass compares is theirs alone.
    SlotList visited;
    int visits = 0;
    // The slot's step; what the pass keeps of it only in a pass that notes for the next.
    // Inlined where it is called: a call of its own for each slot costs the busy pass more than
    // all the keeping it leaves out.
    const auto visitSlot = [&](size_t s, int kind, KindStep step, bool onlyInputs) __attribute__((always_inline)) {
        if (skipped[s]) {
            reads[s].clear();
            return;
        }
        in.model.CurrentSlot = static_cast<int>(s);
        if (needsControl(kind) && !in.controls[s].exists) {
            reads[s].clear();
            if (!result.missingControl)
                result.missingControl = static_cast<int>(s);
            return;
        }
        ++visits;
        const long before = sink.changes;
        SlotPass p(in, sink, *this, clock, static_cast<int>(s), true);
        step(p);
        if (noting_) {
            p.keepReads();
            countsInTable = countsInTable || keepsCountsInTable(kind);
            if (onlyInputs)
                visited.push(s);
        }
        if (onlyInputs && sink.changes != before)
            drew.push(s);
    };
    const auto stepOf = [&](size_t s) {
        const int kind = in.model.ElementTable.Kind[s];
        return kind <= kLastKind ? kSteps[static_cast<size_t>(kind)] : nullptr;
    };
    int slot = 0;
    try {
        if (skip) {
            if (wordsMoved || bitsMoved)
                screenChanged(in, wordsMoved, bitsMoved, wordsMoved, bitsMoved);
            // Most passes find nothing the screen reads changed, no drawing to step again and
            // every control as it was: those look at no slot of their own.
            const bool eachSlot = wordsMoved || bitsMoved || again_.any() || !controlsAsSeen(in);
            for (const uint8_t next : (eachSlot ? stepped_ : timeMoved_).all()) {
                slot = next;
                const bool onlyInputs = skippable_[next];
                if (!onlyInputs || slotMoved(in, next, wordsMoved, bitsMoved))
                    visitSlot(next, in.model.ElementTable.Kind[next], stepOf(next), onlyInputs);
            }
        } else if (!noting_) {
            // After a busy pass: every slot, and nothing listed for a pass that skips, as the next
            // one visits every slot again.
            for (; slot < kSlotCount; ++slot) {
                const auto s = static_cast<size_t>(slot);
                if (const KindStep step = stepOf(s))
                    visitSlot(s, in.model.ElementTable.Kind[s], step, movesOnlyWithItsInputs(in.model.ElementTable, s));
            }
        } else {
            stepped_.clear();
            timeMoved_.clear();
            skippable_.reset();
            trendSlots_.clear();
            for (; slot < kSlotCount; ++slot) {
                const auto s = static_cast<size_t>(slot);
                const int kind = in.model.ElementTable.Kind[s];
                const KindStep step = stepOf(s);
                if (step == nullptr) {
                    reads[s].clear();
                    continue;
                }
                // A slot skipped for its failures, or without its control, is named by every pass.
                const bool onlyInputs = movesOnlyWithItsInputs(in.model.ElementTable, s);
                stepped_.push(s);
                skippable_[s] = onlyInputs && !skipped[s] && (!needsControl(kind) || in.controls[s].exists);
                if (!skippable_[s])
                    timeMoved_.push(s);
                if (onlyInputs && (kind == ekSSTrend || kind == ekXYTrend))
                    trendSlots_.push(s);
                visitSlot(s, kind, step, onlyInputs);
            }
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
    lastSkipped_ = skip;
    lastVisited_ = visits;
    const auto drawings = static_cast<int>(drew.count);
    // Only a pass that noted what its slots read is followed by one that may skip. A pass that
    // drew in many slots is followed by one that visits them all, and that one keeps nothing a
    // skipping pass would need: on a screen whose values all move, the keeping would cost more
    // than the skipping saves. A renderer may write the table too (a gauge's cached text).
    const bool wasNoting = noting_;
    settled_ = wasNoting && !result.endedAt && drawings <= kBusyDrawings;
    noting_ = drawings <= kBusyDrawings;
    again_.reset();
    if (settled_) {
        for (const uint8_t s : drew.all())
            again_.set(s);
    }
    if (settled_) {
        remember(in, visited.all(), !skip || countsInTable || sink.changes > 0);
        if (!skip)
            rememberScreen();
    }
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
            if (step == nullptr || !drawnBetweenPasses(kind) || !in.controls[s].exists || skipped[s]
                || !readsChanged(reads[s], changed))
                continue;
            in.model.CurrentSlot = slot;
            // What it draws is the next pass's to check again.
            again_.set(s);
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
      slot(slotNumber), counting(countingPass), pending(countingPass && passRef.ReadSchemePending),
      noting(countingPass && passRef.notingReads()), in_(in),
      clock_(clock)
{
}

int32_t SlotPass::bitIndex(int area, int32_t address, int bit) const
{
    return shell::BitAddress(in_.protocols, static_cast<uint8_t>(area), address, static_cast<uint8_t>(bit));
}

void SlotPass::addEntry(int isBit, int area, int64_t address, int64_t count)
{
    pass.scheme.ReadTabScheme(isBit, area, address, count);
}

// A slot reads the same ranges pass after pass: they are written over in place, in the order
// read, and the list changes length only when the slot reads more or fewer of them.
void SlotPass::noteRead(int isBit, int area, int64_t address, int64_t count)
{
    if (area < 0 || area >= registers::kAreaCount)
        return;
    std::vector<SlotRead> &noted = pass.reads[static_cast<size_t>(slot)];
    const SlotRead read{isBit != 0, static_cast<uint8_t>(area), address, count};
    if (readsNoted_ < noted.size())
        noted[readsNoted_] = read;
    else
        noted.push_back(read);
    ++readsNoted_;
}

void SlotPass::keepReads()
{
    std::vector<SlotRead> &noted = pass.reads[static_cast<size_t>(slot)];
    if (noted.size() > readsNoted_)
        noted.resize(readsNoted_);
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
