#include "outside/plc_driver/modbus/modbus_master.h"

#include "outside/plc_driver/modbus/modbus_ascii.h"

#include <algorithm>

namespace outside::modbus {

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

ModbusMasterBackend::ModbusMasterBackend(std::unique_ptr<ModbusTransport> transport, std::string description)
    : transport_(std::move(transport)), description_(std::move(description)), worker_([this] { run(); })
{
}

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

void ModbusMasterBackend::setReplyTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard lock(mutex_);
    // The poller gives a reply up on the step after its time-out; the line waits as long.
    timeout_ = std::max(timeout, std::chrono::milliseconds(5));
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
    ++readSerial_;
    reply_.reset();
    read_.reset();
    if (!function || bits != (kind == JobKind::ReadBits) || count <= 0 || count > most || address < 0
        || address + count > 65536)
        return;
    read_ = Job{kind, station_, *function, address, count, {}, readSerial_};
    wake_.notify_all();
}

std::optional<ModbusMasterBackend::Reply> ModbusMasterBackend::take(JobKind kind)
{
    std::lock_guard lock(mutex_);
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

bool ModbusMasterBackend::writeWords(std::span<const uint16_t> source, int address, uint8_t code)
{
    if (writeFunction(code) != kWriteMultipleRegisters || source.empty() || source.size() > 123 || address < 0
        || address + static_cast<int>(source.size()) > 65536)
        return false;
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
    if (writes_.size() >= kWriteLimit)
        return false;
    job.station = station_;
    writes_.push_back(std::move(job));
    wake_.notify_all();
    return true;
}

// Writes go first, in the order they came, as the poller sends a write before its read.
std::optional<ModbusMasterBackend::Job> ModbusMasterBackend::nextJob()
{
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !writes_.empty() || read_ || timeout_; });
        if (stopping_)
            return std::nullopt;
        if (timeout_) {
            transport_->setTimeout(*timeout_);
            timeout_.reset();
        }
        if (!writes_.empty()) {
            Job job = std::move(writes_.front());
            writes_.pop_front();
            return job;
        }
        if (read_) {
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

void ModbusMasterBackend::perform(const Job &job)
{
    switch (job.kind) {
    case JobKind::WriteWords:
        transport_->writeRegisters(job.station, job.address, job.data);
        return;
    case JobKind::WriteBit:
        transport_->writeCoil(job.station, job.address, job.data.at(0) != 0);
        return;
    case JobKind::ReadWords:
    case JobKind::ReadBits:
        break;
    }
    std::optional<std::vector<uint16_t>> values;
    if (job.kind == JobKind::ReadWords) {
        values = transport_->readRegisters(job.station, job.function, job.address, job.count);
    } else if (auto bits = transport_->readBits(job.station, job.function, job.address, job.count)) {
        values.emplace(bits->begin(), bits->end());
    }
    if (!values)
        return;
    std::lock_guard lock(mutex_);
    if (job.serial == readSerial_)
        reply_ = Reply{job.serial, job.kind, std::move(*values)};
}

} // namespace outside::modbus
