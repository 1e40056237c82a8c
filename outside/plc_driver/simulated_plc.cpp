/*
 * Holds the memory of a simulated PLC and answers a link's reads and writes from it.
 * SimulatedPlc::open makes a SimulatedPlcBackend, whose requests go to answerRead; the reply comes
 * back at once with a due time, and the backend holds it until a take finds the clock past that
 * time. Writes go through applyWrite into the same memory and into a log, while protocols that
 * send unasked are fed from a queue instead. The PLC's state is guarded by mutex_, which is not
 * recursive: cell and applyMotions rely on the caller holding it, so they must not call a method
 * that locks.
 */
#include "outside/plc_driver/simulated_plc.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace outside {

namespace {

// Packs a cell's place into one map key: address in bits 0..15, area from bit 16, kind in bit 23,
// station from bit 24. Station 1, word area 2, address 5 gives 0x1020005. The fields stay apart
// only for areas and addresses that fits() accepted, so callers check first.
uint64_t cellKey(int station, RegisterKind kind, int area, int address)
{
    const uint64_t kindBit = kind == RegisterKind::Bit ? 1 : 0;
    return (static_cast<uint64_t>(static_cast<uint32_t>(station)) << 24) | (kindBit << 23)
        | (static_cast<uint64_t>(area) << 16) | static_cast<uint64_t>(address);
}

// An unset variable or a bad text leaves the PLC's motions as they were; a good text replaces them
// all.
void moveFromEnvironment(SimulatedPlc &plc, const char *variable)
{
    const char *text = std::getenv(variable);
    if (text == nullptr)
        return;
    auto motions = parseMotions(text);
    if (!motions) {
        std::fprintf(stderr, "%s: %s; no register moves\n", variable, motions.error().c_str());
        return;
    }
    plc.setMotions(std::move(*motions));
}

} // namespace

// The protocol end of one open link: the station it addresses and the read it waits on.
class SimulatedPlcBackend : public PlcBackend {
public:
    SimulatedPlcBackend(SimulatedPlc &plc, const LinkSettings &settings) : plc_(plc), settings_(settings) {}
    // closed() clears the PLC's open settings whichever backend calls it, so the old backend must
    // be gone before the next one is opened.
    ~SimulatedPlcBackend() override { plc_.closed(); }

    // Counts for later requests and writes; a reply already pending keeps the values of the
    // station it was asked from.
    void setStation(int station) override { station_ = station; }
    void requestWords(int address, int count, uint8_t code) override { request(RegisterKind::Word, address, count, code); }
    void requestBits(int address, int count, uint8_t code) override { request(RegisterKind::Bit, address, count, code); }

    bool takeWords(std::span<uint16_t> destination) override
    {
        // Unasked blocks skip the pending reply and its delay: they can be taken as soon as they
        // are queued.
        if (sendsUnasked(settings_.protocol))
            return takeUnasked(destination);
        // A reply that is not yet due, or is of the other kind, stays pending for a later take.
        if (!replyDue(RegisterKind::Word))
            return false;
        // A shorter destination gets the first values; the rest go with the reply, which is
        // dropped once taken.
        const std::size_t n = std::min(destination.size(), pending_->values.size());
        std::copy_n(pending_->values.begin(), n, destination.begin());
        pending_.reset();
        return true;
    }

    bool takeBits(std::span<uint8_t> destination) override
    {
        if (!replyDue(RegisterKind::Bit))
            return false;
        const std::size_t n = std::min(destination.size(), pending_->values.size());
        for (std::size_t i = 0; i < n; ++i)
            destination[i] = pending_->values[i] != 0 ? 1 : 0;
        pending_.reset();
        return true;
    }

    bool writeWords(std::span<const uint16_t> source, int address, uint8_t code) override
    {
        // Refused before it reaches the PLC, so such a write does not show up in takeWrites
        // either.
        if (settings_.protocol == kFixedBlockProtocol)
            return false;
        return plc_.applyWrite(PlcWrite{station_, RegisterKind::Word, address, code, {source.begin(), source.end()}});
    }

    bool writeBit(int value, int address, uint8_t code) override
    {
        if (settings_.protocol == kFixedBlockProtocol)
            return false;
        // Any nonzero value is sent as 1, so the log holds 0 or 1 for a bit.
        return plc_.applyWrite(PlcWrite{station_, RegisterKind::Bit, address, code, {static_cast<uint16_t>(value != 0)}});
    }

    std::optional<std::chrono::milliseconds> replyDueIn() const override
    {
        if (!pending_)
            return std::nullopt;
        // Rounded up, so that a poller sleeping this long does not wake early: 9.2 ms left is
        // reported as 10. An overdue reply gives 0, not a negative wait.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(pending_->due - plc_.now());
        return std::max(left, std::chrono::milliseconds(0));
    }

private:
    void request(RegisterKind kind, int address, int count, uint8_t code)
    {
        // A passive protocol's PLC does not answer register reads.
        pending_.reset();
        // An unanswered read leaves pending_ empty, so the takes keep returning false and
        // replyDueIn has no time to give.
        if (!sendsUnasked(settings_.protocol))
            pending_ = plc_.answerRead(station_, kind, address, count, code);
    }

    bool replyDue(RegisterKind kind) const
    {
        return pending_ && pending_->kind == kind && plc_.now() >= pending_->due;
    }

    bool takeUnasked(std::span<uint16_t> destination)
    {
        // The block leaves the queue whole; words beyond the destination's size are lost.
        auto block = plc_.takeUnasked();
        if (!block)
            return false;
        std::copy_n(block->begin(), std::min(destination.size(), block->size()), destination.begin());
        return true;
    }

    // Held by reference, and used again in the destructor: the PLC must outlive its backends.
    SimulatedPlc &plc_;
    LinkSettings settings_;
    int station_ = 0;
    std::optional<SimulatedPlc::Pending> pending_;
};

SimulatedPlc::SimulatedPlc() : clock_([] { return Clock::now(); }) {}

// Affects later reads only, since a reply's due time is fixed when the read is answered.
void SimulatedPlc::setReplyDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(mutex_);
    delay_ = std::max(delay, std::chrono::milliseconds(0));
}

std::chrono::milliseconds SimulatedPlc::replyDelay() const
{
    std::lock_guard lock(mutex_);
    return delay_;
}

// An empty function brings back the steady clock. The clock is called with mutex_ held, so it must
// not call back into this PLC. motionStart_ is not adjusted, so a clock with another origin should
// be set before the motions.
void SimulatedPlc::setClock(std::function<Clock::time_point()> now)
{
    std::lock_guard lock(mutex_);
    clock_ = now ? std::move(now) : [] { return Clock::now(); };
}

void SimulatedPlc::setOpenRefused(bool refused)
{
    std::lock_guard lock(mutex_);
    openRefused_ = refused;
}

// A reply already pending can still be taken after switching off; unasked blocks wait in the queue
// until the PLC responds again.
void SimulatedPlc::setResponding(bool responding)
{
    std::lock_guard lock(mutex_);
    responding_ = responding;
}

void SimulatedPlc::setMotions(std::vector<RegisterMotion> motions)
{
    std::lock_guard lock(mutex_);
    motions_ = std::move(motions);
    // Each call starts all motions afresh, even for an unchanged list.
    motionStart_ = clock_();
}

bool SimulatedPlc::fits(int area, int address, int count)
{
    // Comparing with the room left avoids overflow in address + count. At address 65530 up to 6
    // cells fit; past the end the room is zero or negative, and any positive count fails.
    return area >= 0 && area <= 7 && address >= 0 && count > 0 && count <= kAddressCount - address;
}

uint16_t SimulatedPlc::cell(uint64_t key) const
{
    // A cell never set reads as 0, and looking it up adds no entry to the map.
    const auto it = memory_.find(key);
    return it == memory_.end() ? 0 : it->second;
}

// All or nothing: the range is checked before the first cell changes. An empty list fails too, as
// fits() wants a positive count.
bool SimulatedPlc::setWords(int station, int area, int address, const std::vector<uint16_t> &values)
{
    if (!fits(area, address, static_cast<int>(values.size())))
        return false;
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < values.size(); ++i)
        memory_[cellKey(station, RegisterKind::Word, area, address + static_cast<int>(i))] = values[i];
    return true;
}

// Gives the stored values without the motions, so a moving register can differ here from what a
// read over the link returns. An empty result means the range was refused.
std::vector<uint16_t> SimulatedPlc::words(int station, int area, int address, int count) const
{
    if (!fits(area, address, count))
        return {};
    std::lock_guard lock(mutex_);
    std::vector<uint16_t> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        values[static_cast<std::size_t>(i)] = cell(cellKey(station, RegisterKind::Word, area, address + i));
    return values;
}

bool SimulatedPlc::setBit(int station, int area, int address, bool value)
{
    if (!fits(area, address, 1))
        return false;
    std::lock_guard lock(mutex_);
    memory_[cellKey(station, RegisterKind::Bit, area, address)] = value ? 1 : 0;
    return true;
}

bool SimulatedPlc::bit(int station, int area, int address) const
{
    if (!fits(area, address, 1))
        return false;
    std::lock_guard lock(mutex_);
    return cell(cellKey(station, RegisterKind::Bit, area, address)) != 0;
}

void SimulatedPlc::sendUnasked(std::vector<uint16_t> block)
{
    std::lock_guard lock(mutex_);
    if (unasked_.size() == kUnaskedLimit)
        unasked_.pop_front();
    unasked_.push_back(std::move(block));
}

void SimulatedPlc::sendFreeBlock(const std::vector<uint16_t> &data)
{
    // One word is kept for the count, so at most 119 data words go out. Three data words make the
    // block {4, a, b, c}.
    const std::size_t n = std::min<std::size_t>(data.size(), kFreeBlockWords - 1);
    std::vector<uint16_t> block{static_cast<uint16_t>(n + 1)};
    block.insert(block.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
    sendUnasked(std::move(block));
}

void SimulatedPlc::sendMasterRequest(uint16_t function, uint16_t count, uint16_t address, const std::vector<uint16_t> &data)
{
    std::vector<uint16_t> block{function, count, address};
    block.insert(block.end(), data.begin(), data.end());
    // The three header words count towards the 120, which leaves room for 117 data words.
    if (block.size() > kFreeBlockWords)
        block.resize(kFreeBlockWords);
    sendUnasked(std::move(block));
}

void SimulatedPlc::sendStationRecord(uint16_t station, const std::vector<uint16_t> &sevenWords)
{
    // Zero-filled to eight words, so missing data words go out as 0; words past the seventh are
    // dropped.
    std::vector<uint16_t> block(8, 0);
    block[0] = station;
    std::copy_n(sevenWords.begin(), std::min<std::size_t>(7, sevenWords.size()), block.begin() + 1);
    sendUnasked(std::move(block));
}

std::vector<PlcWrite> SimulatedPlc::takeWrites()
{
    std::lock_guard lock(mutex_);
    std::vector<PlcWrite> taken(std::make_move_iterator(writes_.begin()), std::make_move_iterator(writes_.end()));
    writes_.clear();
    return taken;
}

bool SimulatedPlc::isOpen() const
{
    std::lock_guard lock(mutex_);
    return open_.has_value();
}

std::optional<LinkSettings> SimulatedPlc::openSettings() const
{
    std::lock_guard lock(mutex_);
    return open_;
}

std::unique_ptr<PlcBackend> SimulatedPlc::open(const LinkSettings &settings)
{
    {
        std::lock_guard lock(mutex_);
        if (openRefused_)
            return nullptr;
        open_ = settings;
    }
    return std::make_unique<SimulatedPlcBackend>(*this, settings);
}

// Takes a snapshot: values, motions included, are those at the request, and a write made before
// the reply is due does not change them. An unknown code, a code of the other kind, a range that
// does not fit and a silent PLC all give no reply, which the poller cannot tell apart.
std::optional<SimulatedPlc::Pending> SimulatedPlc::answerRead(int station, RegisterKind kind, int address, int count,
                                                              uint8_t code) const
{
    const auto target = readCodeTarget(code);
    if (!target || target->kind != kind || !fits(target->area, address, count))
        return std::nullopt;
    std::lock_guard lock(mutex_);
    if (!responding_)
        return std::nullopt;
    Pending reply{kind, std::vector<uint16_t>(static_cast<std::size_t>(count)), clock_() + delay_};
    for (int i = 0; i < count; ++i)
        reply.values[static_cast<std::size_t>(i)] = cell(cellKey(station, kind, target->area, address + i));
    if (kind == RegisterKind::Word)
        applyMotions(target->area, address, reply.values);
    return reply;
}

void SimulatedPlc::applyMotions(int area, int address, std::vector<uint16_t> &values) const
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock_() - motionStart_);
    for (const RegisterMotion &m : motions_) {
        // Position of the register within the read: register 12 in a read of 4 words from 10 lands
        // at index 2. If a register is listed twice, the later entry wins.
        const int offset = m.address - address;
        if (m.area == area && offset >= 0 && offset < static_cast<int>(values.size()))
            values[static_cast<std::size_t>(offset)] = motionValue(m.shape, elapsed);
    }
}

std::optional<std::vector<uint16_t>> SimulatedPlc::takeUnasked()
{
    std::lock_guard lock(mutex_);
    if (unasked_.empty() || !responding_)
        return std::nullopt;
    auto block = std::move(unasked_.front());
    unasked_.pop_front();
    return block;
}

// A silent PLC neither stores nor logs the write. Otherwise it is logged even when it changes no
// memory, and the result tells whether it was accepted.
bool SimulatedPlc::applyWrite(PlcWrite write)
{
    std::lock_guard lock(mutex_);
    if (!responding_)
        return false;
    const auto target = writeCodeTarget(write.code);
    const bool applies = target && target->kind == write.kind
        && fits(target->area, write.address, static_cast<int>(write.data.size()));
    if (applies) {
        for (std::size_t i = 0; i < write.data.size(); ++i) {
            const uint16_t value = write.kind == RegisterKind::Bit ? (write.data[i] != 0) : write.data[i];
            memory_[cellKey(write.station, write.kind, target->area, write.address + static_cast<int>(i))] = value;
        }
    }
    // Answers to a master and writes with a code of no area are kept for inspection all the same.
    if (writes_.size() == kWriteLogLimit)
        writes_.pop_front();
    writes_.push_back(std::move(write));
    // The write has been moved into the log, so its code is read from there. An answer to a master
    // counts as accepted even though it may reach no area.
    return applies || writes_.back().code == kMasterAnswerCode;
}

void SimulatedPlc::closed()
{
    std::lock_guard lock(mutex_);
    open_.reset();
}

SimulatedPlc::Clock::time_point SimulatedPlc::now() const
{
    std::lock_guard lock(mutex_);
    return clock_();
}

SimulatedPlc &simulatedPlc(int link)
{
    static std::array<SimulatedPlc, 2> plcs;
    // Runs once, on the first call for either link, after plcs exists. It uses plcs directly
    // because calling simulatedPlc here would re-enter this initialization.
    [[maybe_unused]] static const bool moving = [] {
        moveFromEnvironment(plcs[0], "ZEMLOR_PLC1_MOTION");
        moveFromEnvironment(plcs[1], "ZEMLOR_PLC2_MOTION");
        return true;
    }();
    return plcs[link == 2 ? 1 : 0];
}

PlcBackendFactory simulatedPlcFactory()
{
    // A refused open becomes a PlcOpening with no backend and no reason; DriverLink then supplies
    // its own text.
    return [](int link, const LinkSettings &settings) { return simulatedPlc(link).open(settings); };
}

} // namespace outside
