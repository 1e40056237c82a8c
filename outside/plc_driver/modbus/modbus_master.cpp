/*
 * Carries out Modbus reads and writes on a worker thread, so that callers do not wait for a device
 * to answer. Callers leave at most one read in read_ and queue writes in writes_; the worker picks
 * a job in nextJob, performs it on the transport and leaves the outcome in reply_, notes_ and
 * givenUp_. mutex_ guards all of this shared state, while the transport is used by the worker
 * alone. A write refused as busy waits in kept_ and is queued again after a later answer, whereas
 * one with an unknown outcome is reported and not repeated.
 */
#include "outside/plc_driver/modbus/modbus_master.h"

#include "outside/plc_driver/modbus/modbus_ascii.h"

#include <algorithm>

namespace outside::modbus {

// The codes are Modbus function numbers already; the switch is there to filter. A code without a
// value here makes request send nothing.
std::optional<uint8_t> readFunction(uint8_t code)
{
    switch (code) {
    case 3: return kReadHoldingRegisters;
    case 4: return kReadInputRegisters;
    case 1: return kReadCoils;
    case 2: return kReadDiscreteInputs;
    default: return std::nullopt;
    }
}

std::optional<uint8_t> writeFunction(uint8_t code)
{
    switch (code) {
    case 16: return kWriteMultipleRegisters;
    case 5: return kWriteSingleCoil;
    default: return std::nullopt;
    }
}

// The thread starts inside the initializer list and uses the other members at once, so worker_ has
// to be declared after them in the class.
ModbusMasterBackend::ModbusMasterBackend(std::unique_ptr<ModbusTransport> transport, std::string description)
    : transport_(std::move(transport)), description_(std::move(description)), worker_([this] { run(); })
{
}

// The flag is set under the lock so that the worker cannot miss it between testing its condition
// and going to sleep. join waits for a transport call already running; writes still queued are not
// sent.
ModbusMasterBackend::~ModbusMasterBackend()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void ModbusMasterBackend::setStation(int station)
{
    std::lock_guard lock(mutex_);
    station_ = station;
}

// Only stored here. The worker passes it to the transport between jobs, so a request already on
// the line keeps the time-out it started with.
void ModbusMasterBackend::setReplyTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard lock(mutex_);
    // The poller gives a reply up on the step after its time-out; the line waits as long.
    timeout_ = std::max(timeout, std::chrono::milliseconds(5));
}

void ModbusMasterBackend::setReplyReady(std::function<void()> ready)
{
    std::lock_guard lock(mutex_);
    replyReady_ = std::move(ready);
}

std::vector<std::string> ModbusMasterBackend::takeNotes()
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> out(std::make_move_iterator(notes_.begin()), std::make_move_iterator(notes_.end()));
    notes_.clear();
    return out;
}

std::vector<GivenUpWrite> ModbusMasterBackend::takeGivenUp()
{
    std::lock_guard lock(mutex_);
    std::vector<GivenUpWrite> out(givenUp_.begin(), givenUp_.end());
    givenUp_.clear();
    return out;
}

// The helpers that change notes_ and givenUp_ do not lock by themselves; they expect the caller to
// hold mutex_.
void ModbusMasterBackend::giveUp(const Job &job, bool outcomeUnknown)
{
    const bool bits = job.kind == JobKind::WriteBit;
    giveUp(GivenUpWrite{bits, job.station, job.address, static_cast<int>(job.data.size()), bits ? uint8_t{5} : uint8_t{16},
                        outcomeUnknown});
}

namespace {

// The same block given up again needs one read back, not two.
void addOnce(std::deque<GivenUpWrite> &list, const GivenUpWrite &given, std::size_t limit)
{
    // Only an identical block counts as the same: 10..12 and 11..12 are both listed.
    const auto same = [&](const GivenUpWrite &g) {
        return g.bits == given.bits && g.station == given.station && g.address == given.address && g.count == given.count;
    };
    if (std::ranges::any_of(list, same))
        return;
    if (list.size() == limit)
        list.pop_front();
    list.push_back(given);
}

} // namespace

// While the line is gone the write goes into two lists: givenUp_ for the next takeGivenUp, and
// givenUpWhileGone_, which followDevice feeds back into givenUp_ once the device returns.
void ModbusMasterBackend::giveUp(const GivenUpWrite &given)
{
    addOnce(givenUp_, given, kNoteLimit);
    // Its read back fails while the device is away.
    if (lineGone_)
        addOnce(givenUpWhileGone_, given, kNoteLimit);
}

void ModbusMasterBackend::note(std::string line)
{
    if (notes_.size() == kNoteLimit)
        notes_.pop_front();
    notes_.push_back(std::move(line));
}

void ModbusMasterBackend::requestWords(int address, int count, uint8_t code)
{
    request(JobKind::ReadWords, address, count, code);
}

void ModbusMasterBackend::requestBits(int address, int count, uint8_t code)
{
    request(JobKind::ReadBits, address, count, code);
}

// A code without a Modbus function, or a block Modbus cannot carry, goes out as nothing: the
// poller waits its time-out as for a PLC that does not answer.
void ModbusMasterBackend::request(JobKind kind, int address, int count, uint8_t code)
{
    const auto function = readFunction(code);
    const bool bits = function == kReadCoils || function == kReadDiscreteInputs;
    const int most = bits ? 2000 : 125;
    std::lock_guard lock(mutex_);
    // Raised even when the request is turned down below, so that the reply to an older read still
    // on the line no longer matches and is dropped. Only the latest read counts; one not yet
    // started is replaced.
    ++readSerial_;
    reply_.reset();
    read_.reset();
    // Comparing `bits` with the kind turns down a function that does not fit the call, such as
    // code 1 through requestWords. Addresses end at 65535, so six words from 65530 are the last
    // block of that size to pass.
    if (!function || bits != (kind == JobKind::ReadBits) || count <= 0 || count > most || address < 0
        || address + count > 65536)
        return;
    read_ = Job{kind, station_, *function, address, count, {}, readSerial_};
    wake_.notify_all();
}

std::optional<ModbusMasterBackend::Reply> ModbusMasterBackend::take(JobKind kind)
{
    std::lock_guard lock(mutex_);
    // A reply of the other kind stays where it is for its own take call. A matching one is moved
    // out, so it is delivered once.
    if (!reply_ || reply_->kind != kind || reply_->serial != readSerial_)
        return std::nullopt;
    auto reply = std::move(reply_);
    reply_.reset();
    return reply;
}

bool ModbusMasterBackend::takeWords(std::span<uint16_t> destination)
{
    const auto reply = take(JobKind::ReadWords);
    if (!reply)
        return false;
    // The shorter of the two lengths decides; what is left of the destination keeps its old
    // content.
    std::copy_n(reply->values.begin(), std::min(reply->values.size(), destination.size()), destination.begin());
    return true;
}

bool ModbusMasterBackend::takeBits(std::span<uint8_t> destination)
{
    const auto reply = take(JobKind::ReadBits);
    if (!reply)
        return false;
    const std::size_t n = std::min(reply->values.size(), destination.size());
    for (std::size_t i = 0; i < n; ++i)
        destination[i] = reply->values[i] != 0 ? 1 : 0;
    return true;
}

// True means queued, not carried out: a later failure shows up only through takeNotes and
// takeGivenUp. 123 registers make 246 data bytes and 6 bytes before them, 252 in all; one register
// more would exceed the 253 of a PDU.
bool ModbusMasterBackend::writeWords(std::span<const uint16_t> source, int address, uint8_t code)
{
    if (writeFunction(code) != kWriteMultipleRegisters || source.empty() || source.size() > 123 || address < 0
        || address + static_cast<int>(source.size()) > 65536)
        return false;
    // Station 0 is only a placeholder, which write replaces under the lock.
    return write(Job{JobKind::WriteWords, 0, kWriteMultipleRegisters, address, static_cast<int>(source.size()),
                     std::vector<uint16_t>(source.begin(), source.end())});
}

bool ModbusMasterBackend::writeBit(int value, int address, uint8_t code)
{
    if (writeFunction(code) != kWriteSingleCoil || address < 0 || address > 65535)
        return false;
    return write(Job{JobKind::WriteBit, 0, kWriteSingleCoil, address, 1, {static_cast<uint16_t>(value != 0)}});
}

bool ModbusMasterBackend::write(Job job)
{
    std::lock_guard lock(mutex_);
    // A full queue refuses the new write rather than dropping one that was already accepted.
    if (writes_.size() >= kWriteLimit)
        return false;
    // Fixed when the write is queued, so a later setStation does not send it to another device.
    job.station = station_;
    // From now on the kept values of these addresses would be older than this one.
    kept_.supersede(job.station, job.kind == JobKind::WriteBit ? WriteTable::Coils : WriteTable::Registers, job.address,
                    job.count);
    writes_.push_back(std::move(job));
    wake_.notify_all();
    return true;
}

// Writes go first, in the order they came, as the poller sends a write before its read; a read
// waits behind kWritesBeforeRead of them at most.
std::optional<ModbusMasterBackend::Job> ModbusMasterBackend::nextJob()
{
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !writes_.empty() || read_ || timeout_; });
        if (stopping_)
            return std::nullopt;
        // Handled before a job is chosen, so that a time-out set earlier already applies to that
        // job.
        if (timeout_) {
            transport_->setTimeout(*timeout_);
            timeout_.reset();
        }
        // The counter grows only while a read is waiting and returns to 0 when the read is taken.
        // A steady stream of writes can therefore delay a read but not starve it.
        if (!writes_.empty() && !(read_ && writesSinceRead_ >= kWritesBeforeRead)) {
            if (read_)
                ++writesSinceRead_;
            Job job = std::move(writes_.front());
            writes_.pop_front();
            return job;
        }
        if (read_) {
            writesSinceRead_ = 0;
            Job job = std::move(*read_);
            read_.reset();
            return job;
        }
    }
}

void ModbusMasterBackend::run()
{
    while (auto job = nextJob())
        perform(*job);
}

namespace {

std::string writeText(int station, WriteTable table, int address, std::size_t count)
{
    std::string text = table == WriteTable::Coils ? "Coil" : "Register";
    text += " write to station " + std::to_string(station) + " address " + std::to_string(address);
    // Three registers from address 10 read as "10..12".
    if (count > 1)
        text += ".." + std::to_string(address + static_cast<int>(count) - 1);
    return text;
}

} // namespace

// The transport is called without the lock, so that requests and writes can be queued meanwhile;
// the outcome is applied under the lock afterwards.
void ModbusMasterBackend::perform(const Job &job)
{
    if (job.kind == JobKind::WriteWords || job.kind == JobKind::WriteBit) {
        performWrite(job);
        return;
    }
    std::optional<std::vector<uint16_t>> values;
    if (job.kind == JobKind::ReadWords) {
        values = transport_->readRegisters(job.station, job.function, job.address, job.count);
    } else if (auto bits = transport_->readBits(job.station, job.function, job.address, job.count)) {
        // Bits are widened to 16-bit values so that one Reply type serves both kinds of read.
        values.emplace(bits->begin(), bits->end());
    }
    // A refusal also proves that the device is there, which is enough to try the kept writes
    // again.
    const bool answered = values.has_value() || transport_->lastFailureAnswered();
    std::lock_guard lock(mutex_);
    followDevice();
    // Confirming comes before resending, so that a kept write whose values the device already
    // holds is not sent again. Both happen even for an outdated read, since its answer still tells
    // about the device.
    if (values)
        confirmKept(job, *values);
    if (answered)
        resendKept();
    // The serial differs when a newer request came in while this one was on the line; its reply is
    // then dropped.
    if (!values || job.serial != readSerial_)
        return;
    // Runs after resendKept, so that writes just put back in the queue are shown as well.
    showWaitingWrites(job, *values);
    reply_ = Reply{job.serial, job.kind, std::move(*values)};
    // Called on the worker thread with mutex_ held, once the reply is in place.
    if (replyReady_)
        replyReady_();
}

void ModbusMasterBackend::performWrite(const Job &job)
{
    const WriteTable table = job.kind == JobKind::WriteBit ? WriteTable::Coils : WriteTable::Registers;
    const bool written = table == WriteTable::Coils ? transport_->writeCoil(job.station, job.address, job.data.at(0) != 0)
                                                    : transport_->writeRegisters(job.station, job.address, job.data);
    // These answers describe the transport's latest request, so they are collected before anything
    // else can use the transport.
    const bool refused = !written && transport_->lastFailureAnswered();
    const bool busy = refused && transport_->lastException() == kDeviceBusy;
    const bool sent = written || transport_->lastRequestSent();
    std::lock_guard lock(mutex_);
    followDevice();
    const std::string what = writeText(job.station, table, job.address, job.data.size());
    if (written) {
        if (job.resends > 0)
            note(what + " sent again: the device answers");
        resendKept();
        return;
    }
    // Kept writes are not queued here, unlike after other answers: the device has just said that
    // it is busy.
    if (busy) {
        keepBusy(job);
        return;
    }
    if (refused) {
        // The device is there and said no: sending it again would be refused again.
        note(what + " refused by the device");
        giveUp(job);
        resendKept();
        return;
    }
    if (!sent) {
        // It never left, so the device did not carry it out; it is not kept for a device that
        // may stay away, and the screens are shown what the device holds.
        note(what + " not sent: the line has no device; given up");
        giveUp(job);
        return;
    }
    // Nothing proves it ran, nor that it did not: a read back cannot tell a write that never
    // arrived from a command word that ran and that the PLC has cleared since. Sent again, it
    // could run twice; what the device holds is read back and shown, so that the operator sees
    // it and can enter again.
    note(what + ": outcome unknown, no reply proves it was carried out; not sent again, the device is read back");
    giveUp(job, true);
}

void ModbusMasterBackend::keepBusy(const Job &job)
{
    const WriteTable table = job.kind == JobKind::WriteBit ? WriteTable::Coils : WriteTable::Registers;
    const std::string what = writeText(job.station, table, job.address, job.data.size());
    if (job.resends >= kBusyResendLimit) {
        note(what + " still refused as busy after " + std::to_string(job.resends) + " resends: given up");
        giveUp(job);
        return;
    }
    // The pause doubles with each resend: once kBusyFirstPause at first, eight times after three
    // resends. The exponent stops at 8, which keeps the shift small, and kBusyLongestPause caps
    // the result.
    const auto pause = std::min(kBusyFirstPause * (1 << std::min(job.resends, 8)), kBusyLongestPause);
    if (!kept_.keep(job.station, table, job.address, job.data, job.resends, KeptClock::now() + pause))
        note(what + ": too many writes wait for the device, some values are lost");
    // A newer write already waiting for the line takes the place of this one where they meet.
    for (const Job &later : writes_) {
        const WriteTable laterTable = later.kind == JobKind::WriteBit ? WriteTable::Coils : WriteTable::Registers;
        kept_.supersede(later.station, laterTable, later.address, later.count);
    }
    note(what + " refused as busy: kept to send again");
}

void ModbusMasterBackend::followDevice()
{
    for (const DeviceNews &news : transport_->takeDeviceNews()) {
        note(news.line);
        if (news.back) {
            // By now takeGivenUp may have emptied givenUp_ while the device was away, so the
            // writes of that time are listed again for a read back that can succeed.
            lineGone_ = false;
            for (const GivenUpWrite &given : givenUpWhileGone_)
                addOnce(givenUp_, given, kNoteLimit);
            givenUpWhileGone_.clear();
            continue;
        }
        // Set before the kept blocks are given up, so that giveUp also lists them for the device's
        // return.
        lineGone_ = true;
        for (const KeptBlock &block : kept_.takeAll()) {
            const bool coil = block.table == WriteTable::Coils;
            note(writeText(block.station, block.table, block.address, block.values.size())
                 + " kept for the device: given up, the device went away");
            giveUp(GivenUpWrite{coil, block.station, block.address, static_cast<int>(block.values.size()),
                                coil ? uint8_t{5} : uint8_t{16}});
        }
    }
}

void ModbusMasterBackend::confirmKept(const Job &read, const std::vector<uint16_t> &values)
{
    if (kept_.empty())
        return;
    // Only functions 3 and 1 read the tables that writes go to. Input registers and discrete
    // inputs are separate tables and prove nothing about a write.
    const bool registers = read.function == kReadHoldingRegisters;
    const bool coils = read.function == kReadCoils;
    if (!registers && !coils)
        return;
    const WriteTable table = coils ? WriteTable::Coils : WriteTable::Registers;
    if (kept_.confirm(read.station, table, read.address, values) > 0)
        note(writeText(read.station, table, read.address, values.size())
             + ": the device holds the values written, not sent again");
}

void ModbusMasterBackend::showWaitingWrites(const Job &read, std::vector<uint16_t> &values) const
{
    // For the two input functions this gives ReadWords, a kind that no queued write has, so the
    // loop leaves the values as read.
    const JobKind written = read.function == kReadHoldingRegisters ? JobKind::WriteWords
        : read.function == kReadCoils                              ? JobKind::WriteBit
                                                                   : JobKind::ReadWords;
    const int end = read.address + static_cast<int>(values.size());
    // In the order they will land, so that the newest value of an address is the one shown.
    for (const Job &w : writes_) {
        if (w.kind != written || w.station != read.station)
            continue;
        // Covers just the overlap. With a read of 10..14 and a write of 12..16, `a` runs from 12
        // to 14 and values[2..4] take data[0..2]. Without this the screen would show the old value
        // until the write has landed.
        for (int a = std::max(read.address, w.address); a < std::min(end, w.address + w.count); ++a)
            values[static_cast<std::size_t>(a - read.address)] = w.data[static_cast<std::size_t>(a - w.address)];
    }
}

void ModbusMasterBackend::resendKept()
{
    if (kept_.empty())
        return;
    // Before the writes already waiting, which are newer and so land after them.
    std::vector<KeptBlock> blocks = kept_.takeDue(KeptClock::now());
    // Walked backwards because push_front reverses the order: of blocks A and B, B goes in first
    // and A then lands before it. No wake-up is needed, as the worker itself runs this and looks
    // at the queue next.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        const bool coil = it->table == WriteTable::Coils;
        Job job{coil ? JobKind::WriteBit : JobKind::WriteWords,
                it->station,
                coil ? kWriteSingleCoil : kWriteMultipleRegisters,
                it->address,
                static_cast<int>(it->values.size()),
                std::move(it->values)};
        // The count travels with the write, so the limit in keepBusy covers all attempts together.
        job.resends = it->resends + 1;
        writes_.push_front(std::move(job));
    }
}

} // namespace outside::modbus
