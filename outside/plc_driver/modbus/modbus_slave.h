// The panel as Modbus RTU slave (protocol 13, "ModBus RTU Master" on the PLC's side): a worker
// thread receives the master's requests and hands each to the poller as the block it takes
// unasked {function, count, address, data}; the poller's answer (write code 170) goes back as the
// reply. Writes are acknowledged at once, reads wait for the poller's answer.
#pragma once

#include "outside/plc_driver/plc_backend.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

typedef struct _modbus modbus_t;

namespace outside::modbus {

// The free-protocol receive block's functions, as the poller answers them.
enum class MasterFunction : uint16_t {
    WriteWords = 1,
    WriteBit = 2,
    ReadHolding = 3,
    ReadInput = 4,
    ReadCoils = 5,
    ReadDiscrete = 6,
};

class ModbusSlaveBackend : public PlcBackend {
public:
    // What the poller's answer holds, and the blocks that may wait for it.
    static constexpr int kAnswerLimit = 52;
    static constexpr std::size_t kBlockLimit = 256;
    // The receive block: count word... data from the fourth word, 120 words in all.
    static constexpr int kBlockWords = 120;
    static constexpr std::chrono::milliseconds kAnswerWait{1000};

    // Takes over a connected RTU context.
    ModbusSlaveBackend(modbus_t *context, std::string description);
    ~ModbusSlaveBackend() override;

    void setStation(int station) override;
    // A slave is asked, it does not ask: reads and writes of the poller's own go nowhere.
    void requestWords(int, int, uint8_t) override {}
    void requestBits(int, int, uint8_t) override {}
    bool takeWords(std::span<uint16_t> destination) override;
    bool takeBits(std::span<uint8_t>) override { return false; }
    bool writeWords(std::span<const uint16_t> source, int address, uint8_t code) override;
    bool writeBit(int, int, uint8_t) override { return false; }
    std::string describe() const override { return description_; }
    void setReplyReady(std::function<void()> ready) override;

private:
    void run();
    void answer(const uint8_t *request, int length);
    void answerRead(const uint8_t *request, int length, MasterFunction function, int address, int count);
    void answerWrite(const uint8_t *request, int length, int function, int address, int count);
    bool post(std::vector<std::vector<uint16_t>> blocks);
    bool stopping();

    modbus_t *ctx_;
    std::string description_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    int station_ = 1;
    bool stationSet_ = false;
    std::deque<std::vector<uint16_t>> blocks_;
    // The read waiting for its answer: its function, and the answer once it came.
    std::optional<uint16_t> awaited_;
    std::optional<std::vector<uint16_t>> answer_;
    std::function<void()> replyReady_;
    std::thread worker_;
};

} // namespace outside::modbus
