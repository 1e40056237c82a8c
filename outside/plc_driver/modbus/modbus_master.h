// The panel as Modbus master (RTU, TCP, ASCII): the driver's calls return at once and a worker
// thread of the link does the blocking request and reply, so the poller's 5 ms step never waits
// on the line. A write runs once at most: one refused as busy is sent again after a pause; one
// whose outcome no reply proves is given up and read back, never sent again.
#pragma once

#include "outside/plc_driver/modbus/kept_writes.h"
#include "outside/plc_driver/modbus/modbus_transport.h"
#include "outside/plc_driver/plc_backend.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace outside::modbus {

class ModbusMasterBackend : public PlcBackend {
public:
    // Writes waiting for the line beyond which a new one is refused.
    static constexpr std::size_t kWriteLimit = 64;
    // Writes that go ahead of a waiting read at most: the poller sends a write before its read,
    // but a client writing without pause must not hold the polls, and every client's broadcasts
    // with them, behind its writes.
    static constexpr int kWritesBeforeRead = 2;
    // Link-log lines waiting for the poller beyond which the oldest go.
    static constexpr std::size_t kNoteLimit = 64;
    // A write the device refused as busy was not carried out; it goes out again after pauses that
    // double from the first to the longest, this many times: 11.75 s in all before it is given up.
    static constexpr int kBusyResendLimit = 6;
    static constexpr std::chrono::milliseconds kBusyFirstPause{250};
    static constexpr std::chrono::milliseconds kBusyLongestPause{4000};
    static constexpr int kDeviceBusy = 6;

    ModbusMasterBackend(std::unique_ptr<ModbusTransport> transport, std::string description);
    ~ModbusMasterBackend() override;

    void setStation(int station) override;
    void requestWords(int address, int count, uint8_t code) override;
    void requestBits(int address, int count, uint8_t code) override;
    bool takeWords(std::span<uint16_t> destination) override;
    bool takeBits(std::span<uint8_t> destination) override;
    bool writeWords(std::span<const uint16_t> source, int address, uint8_t code) override;
    bool writeBit(int value, int address, uint8_t code) override;
    void setReplyTimeout(std::chrono::milliseconds timeout) override;
    void setReplyReady(std::function<void()> ready) override;
    std::vector<std::string> takeNotes() override;
    std::vector<GivenUpWrite> takeGivenUp() override;
    std::string describe() const override { return description_; }

private:
    enum class JobKind { ReadWords, ReadBits, WriteWords, WriteBit };
    struct Job {
        JobKind kind;
        int station;
        uint8_t function;
        int address;
        int count;
        std::vector<uint16_t> data;
        uint64_t serial = 0;
        int resends = 0;   // a write refused as busy going out again: the how-manieth time
    };
    struct Reply {
        uint64_t serial;
        JobKind kind;
        std::vector<uint16_t> values;
    };

    void request(JobKind kind, int address, int count, uint8_t code);
    bool write(Job job);
    std::optional<Reply> take(JobKind kind);
    void run();
    std::optional<Job> nextJob();
    void perform(const Job &job);
    void performWrite(const Job &job);
    void keepBusy(const Job &job);
    // Under the lock: what the transport says of the line's device goes to the link log; when it
    // went away the writes kept for it are given up, and when it is back what was given up
    // meanwhile is read back.
    void followDevice();
    // Under the lock: kept writes whose values a read shows have landed.
    void confirmKept(const Job &read, const std::vector<uint16_t> &values);
    // Under the lock: a read that went ahead of waiting writes shows their values, as the poller's
    // image does, so that a screen does not flick back to what those writes replace.
    void showWaitingWrites(const Job &read, std::vector<uint16_t> &values) const;
    // Under the lock: the device answered, so what it did not take before goes out next.
    void resendKept();
    void note(std::string line);
    // Under the lock: the block is no longer tried; the poller reads it back.
    void giveUp(const Job &job, bool outcomeUnknown = false);
    void giveUp(const GivenUpWrite &given);

    std::unique_ptr<ModbusTransport> transport_;
    std::string description_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    int station_ = 0;
    std::deque<Job> writes_;
    int writesSinceRead_ = 0;   // taken while a read waited
    // A new read replaces one still waiting for the line; only the newest read's reply is kept.
    std::optional<Job> read_;
    uint64_t readSerial_ = 0;
    std::optional<Reply> reply_;
    std::optional<std::chrono::milliseconds> timeout_;
    std::function<void()> replyReady_;
    KeptWrites kept_;
    std::deque<std::string> notes_;
    std::deque<GivenUpWrite> givenUp_;
    // Given up while the line has no device: read back again once it is back.
    bool lineGone_ = false;
    std::deque<GivenUpWrite> givenUpWhileGone_;
    std::thread worker_;
};

// The Modbus function of a driver code: reads 3, 4, 1, 2 are holding and input registers, coils
// and discrete inputs; writes 16 and 5 are registers and coils. The other areas have none.
std::optional<uint8_t> readFunction(uint8_t code);
std::optional<uint8_t> writeFunction(uint8_t code);

} // namespace outside::modbus
