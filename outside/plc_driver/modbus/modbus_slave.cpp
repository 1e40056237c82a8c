/*
 * Serves a Modbus master through libmodbus by way of a queue that the poller empties. run receives
 * requests, answer sorts them by function, and answerRead or answerWrite checks the range before
 * anything is queued. A read then blocks the worker until writeWords brings the values or the wait
 * ends, while a write is replied to once post has queued it. mutex_ guards the queue, the station
 * and the awaited answer; the libmodbus context is used by the worker alone until the destructor
 * has joined it. No request is received before setStation is called.
 */
#include "outside/plc_driver/modbus/modbus_slave.h"

#include "outside/plc_driver/driver_codes.h"

#include <modbus/modbus.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace outside::modbus {

namespace {

constexpr int kHeaderWords = 3;   // function, count, address
constexpr auto kErrorPause = std::chrono::milliseconds(50);

uint16_t u16At(const uint8_t *p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

struct MappingFree {
    void operator()(modbus_mapping_t *m) const { modbus_mapping_free(m); }
};
using Mapping = std::unique_ptr<modbus_mapping_t, MappingFree>;

// A mapping that holds exactly the requested range of one table.
Mapping mappingFor(int modbusFunction, int address, int count)
{
    const auto a = static_cast<unsigned>(address);
    // Each pair of arguments is a start and a count, in the order coils, discrete inputs, holding
    // registers, input registers. modbus_reply subtracts the start, so a request for address 500
    // finds its first value at index 0. Functions 3, 6 and 16 take the default.
    switch (modbusFunction) {
    case 1:
    case 5:
    case 15: return Mapping(modbus_mapping_new_start_address(a, static_cast<unsigned>(count), 0, 0, 0, 0, 0, 0));
    case 2: return Mapping(modbus_mapping_new_start_address(0, 0, a, static_cast<unsigned>(count), 0, 0, 0, 0));
    case 4: return Mapping(modbus_mapping_new_start_address(0, 0, 0, 0, 0, 0, a, static_cast<unsigned>(count)));
    default: return Mapping(modbus_mapping_new_start_address(0, 0, 0, 0, a, static_cast<unsigned>(count), 0, 0));
    }
}

} // namespace

// worker_ is declared last and so starts last, when the mutex, the queue and the flags that run
// uses already exist. A field declared after it could be used before it is set up.
ModbusSlaveBackend::ModbusSlaveBackend(modbus_t *context, std::string description)
    : ctx_(context), description_(std::move(description)), worker_([this] { run(); })
{
}

ModbusSlaveBackend::~ModbusSlaveBackend()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // The join waits out a receive or a reply under way; only then is the context, which this
    // object owns, closed and freed.
    wake_.notify_all();
    worker_.join();
    modbus_close(ctx_);
    modbus_free(ctx_);
}

void ModbusSlaveBackend::setStation(int station)
{
    {
        std::lock_guard lock(mutex_);
        station_ = station;
        stationSet_ = true;
    }
    wake_.notify_all();
}

bool ModbusSlaveBackend::stopping()
{
    std::lock_guard lock(mutex_);
    return stopping_;
}

void ModbusSlaveBackend::run()
{
    // modbus_receive is not told the buffer's size, so the buffer must hold the longest RTU frame.
    std::vector<uint8_t> request(MODBUS_RTU_MAX_ADU_LENGTH);
    // Short indication waits let the worker see that the link closes.
    modbus_set_indication_timeout(ctx_, 0, 100000);
    // A request taken as another station's would make libmodbus take the next frame for that
    // station's reply and lose step with the master: nothing is read before the station is known.
    {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || stationSet_; });
    }
    while (!stopping()) {
        {
            // Set again before each receive, so that a station changed by setStation holds from
            // the next round on.
            std::lock_guard lock(mutex_);
            modbus_set_slave(ctx_, station_);
        }
        const int length = modbus_receive(ctx_, request.data());
        // Zero means that libmodbus passed over a frame for another station, and a time-out that
        // the line was quiet; both go straight back to the stopping check.
        if (length > 0) {
            answer(request.data(), length);
        } else if (length < 0 && errno != ETIMEDOUT) {
            // A broken frame or a line that went away: drop what is there and pause, so that a
            // dead line does not spin.
            modbus_flush(ctx_);
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, kErrorPause, [this] { return stopping_; });
        }
    }
}

void ModbusSlaveBackend::answer(const uint8_t *request, int length)
{
    const int offset = modbus_get_header_length(ctx_);
    // Function, address and a count or value make five bytes, which the reads of pdu below rely
    // on.
    if (length < offset + 5) {
        modbus_reply_exception(ctx_, request, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        return;
    }
    const uint8_t *pdu = request + offset;
    const int function = pdu[0];
    const int address = u16At(pdu + 1);
    const int count = u16At(pdu + 3);
    switch (function) {
    case 3: return answerRead(request, length, MasterFunction::ReadHolding, address, count);
    case 4: return answerRead(request, length, MasterFunction::ReadInput, address, count);
    case 1: return answerRead(request, length, MasterFunction::ReadCoils, address, count);
    case 2: return answerRead(request, length, MasterFunction::ReadDiscrete, address, count);
    // Functions 5 and 6 carry a value where the others carry a count, so they go on as a write of
    // one.
    case 5:
    case 6: return answerWrite(request, length, function, address, 1);
    case 15:
    case 16: return answerWrite(request, length, function, address, count);
    default: modbus_reply_exception(ctx_, request, MODBUS_EXCEPTION_ILLEGAL_FUNCTION);
    }
}

void ModbusSlaveBackend::answerRead(const uint8_t *request, int length, MasterFunction function, int address, int count)
{
    if (count < 1 || count > kAnswerLimit) {
        modbus_reply_exception(ctx_, request, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        return;
    }
    // The last address is 65535: address 65530 with a count of 6 just fits, with 7 it is refused.
    if (address + count > 65536) {
        modbus_reply_exception(ctx_, request, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
        return;
    }
    const auto code = static_cast<uint16_t>(function);
    std::optional<std::vector<uint16_t>> values;
    {
        std::unique_lock lock(mutex_);
        if (blocks_.size() >= kBlockLimit) {
            // The refusal is sent without the lock, so that a slow line does not hold up the
            // poller.
            lock.unlock();
            modbus_reply_exception(ctx_, request, MODBUS_EXCEPTION_SLAVE_OR_SERVER_BUSY);
            return;
        }
        // The old answer is cleared and the awaited function set under the same lock that queues
        // the block, so the poller cannot answer before the worker is ready for it.
        answer_.reset();
        awaited_ = code;
        blocks_.push_back({code, static_cast<uint16_t>(count), static_cast<uint16_t>(address)});
        // Called with mutex_ held: the callback may wake the poller but must not itself call
        // takeWords or writeWords, which would lock the mutex a second time on this thread.
        if (replyReady_)
            replyReady_();
        // The wait releases the mutex, which lets the poller take the block and answer it.
        wake_.wait_for(lock, kAnswerWait, [this] { return stopping_ || answer_.has_value(); });
        // With awaited_ empty, writeWords refuses an answer that comes between this read and the
        // next.
        awaited_.reset();
        values = std::move(answer_);
        answer_.reset();
    }
    if (!values) {
        modbus_reply_exception(ctx_, request, MODBUS_EXCEPTION_SLAVE_OR_SERVER_FAILURE);
        return;
    }
    // The request's own function number picks the table, as MasterFunction counts differently:
    // Modbus function 1 arrives here as ReadCoils, which is 5.
    const int modbusFunction = request[modbus_get_header_length(ctx_)];
    Mapping map = mappingFor(modbusFunction, address, count);
    if (!map)
        return;
    // A shorter answer leaves the rest of the mapping at zero; a longer one is cut at the count
    // the master asked for.
    const auto n = std::min<std::size_t>(values->size(), static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < n; ++i) {
        const uint16_t v = (*values)[i];
        switch (function) {
        case MasterFunction::ReadHolding: map->tab_registers[i] = v; break;
        case MasterFunction::ReadInput: map->tab_input_registers[i] = v; break;
        case MasterFunction::ReadCoils: map->tab_bits[i] = v != 0; break;
        default: map->tab_input_bits[i] = v != 0; break;
        }
    }
    modbus_reply(ctx_, request, length, map.get());
}

// A register write becomes one block of up to 117 words; a coil write one block per bit, as
// the poller writes a single bit per block.
void ModbusSlaveBackend::answerWrite(const uint8_t *request, int length, int function, int address, int count)
{
    const bool bits = function == 5 || function == 15;
    const int most = bits ? static_cast<int>(kBlockLimit) : kBlockWords - kHeaderWords;
    if (count < 1 || count > most || address + count > 65536) {
        modbus_reply_exception(ctx_, request, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        return;
    }
    const uint8_t *pdu = request + modbus_get_header_length(ctx_);
    const bool multiple = function == 15 || function == 16;
    // The byte count must cover every value the count announces, or the values would be read
    // from beyond the request.
    const int valueBytes = bits ? (count + 7) / 8 : 2 * count;
    if (multiple && (pdu[5] != valueBytes || length < modbus_get_header_length(ctx_) + 6 + valueBytes)) {
        modbus_reply_exception(ctx_, request, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        return;
    }
    std::vector<std::vector<uint16_t>> blocks;
    if (bits) {
        for (int i = 0; i < count; ++i) {
            // Packed coils start at the lowest bit: the coil with i = 10 is bit 2 of pdu[7]. A
            // single coil is on only for the value 0xFF00.
            const bool on = multiple ? ((pdu[6 + i / 8] >> (i % 8)) & 1) != 0 : u16At(pdu + 3) == 0xFF00;
            blocks.push_back({static_cast<uint16_t>(MasterFunction::WriteBit), 1, static_cast<uint16_t>(address + i),
                              static_cast<uint16_t>(on)});
        }
    } else {
        std::vector<uint16_t> block{static_cast<uint16_t>(MasterFunction::WriteWords), static_cast<uint16_t>(count),
                                    static_cast<uint16_t>(address)};
        for (int i = 0; i < count; ++i)
            block.push_back(multiple ? u16At(pdu + 6 + 2 * i) : u16At(pdu + 3));
        blocks.push_back(std::move(block));
    }
    // Queued before the reply goes out, so that a write the queue refuses is not acknowledged.
    if (!post(std::move(blocks))) {
        modbus_reply_exception(ctx_, request, MODBUS_EXCEPTION_SLAVE_OR_SERVER_BUSY);
        return;
    }
    // modbus_reply applies the write to this mapping and sends the echo. The mapping is then
    // dropped, since the values reach the poller in the blocks.
    Mapping map = mappingFor(function, address, count);
    if (map)
        modbus_reply(ctx_, request, length, map.get());
}

bool ModbusSlaveBackend::post(std::vector<std::vector<uint16_t>> blocks)
{
    std::lock_guard lock(mutex_);
    // All blocks go in or none: with 250 waiting, a write of 8 coils is refused whole rather than
    // cut after 6.
    if (blocks_.size() + blocks.size() > kBlockLimit)
        return false;
    for (auto &b : blocks)
        blocks_.push_back(std::move(b));
    // The poller is told at once rather than on its next tick.
    if (replyReady_)
        replyReady_();
    return true;
}

void ModbusSlaveBackend::setReplyReady(std::function<void()> ready)
{
    std::lock_guard lock(mutex_);
    replyReady_ = std::move(ready);
}

bool ModbusSlaveBackend::takeWords(std::span<uint16_t> destination)
{
    std::lock_guard lock(mutex_);
    if (blocks_.empty())
        return false;
    const std::vector<uint16_t> &block = blocks_.front();
    // A destination shorter than the block loses the remaining words, since the block is removed
    // either way; in a longer one the words past the block stay as they were.
    std::copy_n(block.begin(), std::min(block.size(), destination.size()), destination.begin());
    blocks_.pop_front();
    return true;
}

bool ModbusSlaveBackend::writeWords(std::span<const uint16_t> source, int address, uint8_t code)
{
    if (code != kMasterAnswerCode)
        return false;
    std::lock_guard lock(mutex_);
    // address holds the MasterFunction being answered, not a register address: a waiting
    // ReadHolding is matched only by 3.
    if (!awaited_ || *awaited_ != address)
        return false;
    answer_.emplace(source.begin(), source.end());
    wake_.notify_all();
    return true;
}

} // namespace outside::modbus
