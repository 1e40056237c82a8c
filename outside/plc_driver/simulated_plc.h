// A PLC that lives in memory: word and bit areas per station, replies after a settable delay, and
// the data that passive protocols send unasked. It serves every protocol of the list.
#pragma once

#include "outside/plc_driver/driver_codes.h"
#include "outside/plc_driver/plc_backend.h"
#include "outside/plc_driver/plc_motion.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace outside {

// One write as the PLC received it, for tests and the demo to look at.
struct PlcWrite {
    int station = 0;
    RegisterKind kind = RegisterKind::Word;
    int address = 0;   // for code 170 the ModBus function number
    uint8_t code = 0;
    std::vector<uint16_t> data;   // a bit write holds its value alone
};

class SimulatedPlc {
public:
    using Clock = std::chrono::steady_clock;

    // Addresses of every area run 0..65535.
    static constexpr int kAddressCount = 65536;
    // Unasked blocks waiting to be taken, and writes kept for inspection, beyond which the oldest go.
    static constexpr std::size_t kUnaskedLimit = 64;
    static constexpr std::size_t kWriteLogLimit = 1000;
    // The free-protocol receive block holds 120 words, its count word included.
    static constexpr int kFreeBlockWords = 120;

    SimulatedPlc();

    void setReplyDelay(std::chrono::milliseconds delay);
    std::chrono::milliseconds replyDelay() const;
    // Tests step time by hand; the default is the steady clock.
    void setClock(std::function<Clock::time_point()> now);
    // A port that is not there: opening the link fails.
    void setOpenRefused(bool refused);
    // A PLC that is switched off: reads get no reply, writes go nowhere.
    void setResponding(bool responding);
    // Word registers that move on their own from now on, at every station (none unless set): a
    // read answers with their value at the time of the read, whatever was written there.
    void setMotions(std::vector<RegisterMotion> motions);

    // The PLC's own memory. Areas are those of the link: word areas 0, 2, 3 and bit areas 0..4
    // are what the codes reach, but any area 0..7 may be set and read here.
    bool setWords(int station, int area, int address, const std::vector<uint16_t> &values);
    std::vector<uint16_t> words(int station, int area, int address, int count) const;
    bool setBit(int station, int area, int address, bool value);
    bool bit(int station, int area, int address) const;

    // Data the PLC sends without being asked, as it lands in the server's destination.
    void sendUnasked(std::vector<uint16_t> block);
    // Protocol 8: the count word (the block's words, itself included) and then the data.
    void sendFreeBlock(const std::vector<uint16_t> &data);
    // Protocol 13: a ModBus master's request {function, count, address, data}.
    void sendMasterRequest(uint16_t function, uint16_t count, uint16_t address, const std::vector<uint16_t> &data = {});
    // Protocol 22: one station record {station, seven data words}.
    void sendStationRecord(uint16_t station, const std::vector<uint16_t> &sevenWords);

    // The writes received since the last call, oldest first.
    std::vector<PlcWrite> takeWrites();

    bool isOpen() const;
    std::optional<LinkSettings> openSettings() const;

    // A backend that speaks to this PLC; opening fails while the open is refused.
    std::unique_ptr<PlcBackend> open(const LinkSettings &settings);

private:
    friend class SimulatedPlcBackend;
    struct Pending {
        RegisterKind kind;
        std::vector<uint16_t> values;
        Clock::time_point due;
    };

    static bool fits(int area, int address, int count);
    uint16_t cell(uint64_t key) const;
    std::optional<Pending> answerRead(int station, RegisterKind kind, int address, int count, uint8_t code) const;
    // Called with the lock held.
    void applyMotions(int area, int address, std::vector<uint16_t> &values) const;
    std::optional<std::vector<uint16_t>> takeUnasked();
    bool applyWrite(PlcWrite write);
    void closed();
    Clock::time_point now() const;

    mutable std::mutex mutex_;
    std::unordered_map<uint64_t, uint16_t> memory_;
    std::deque<std::vector<uint16_t>> unasked_;
    std::deque<PlcWrite> writes_;
    std::chrono::milliseconds delay_{10};
    std::function<Clock::time_point()> clock_;
    bool openRefused_ = false;
    bool responding_ = true;
    std::optional<LinkSettings> open_;
    std::vector<RegisterMotion> motions_;
    Clock::time_point motionStart_{};
};

// The simulated PLC of link 1 or 2, one per link for the life of the process: what a test or the
// demo puts in it stays across the opening and closing of the link. ZEMLOR_PLC1_MOTION and
// ZEMLOR_PLC2_MOTION, when set, name the registers that move (parseMotions); a bad one is reported
// on stderr and moves nothing.
SimulatedPlc &simulatedPlc(int link);

// The backend factory that opens every link on its simulated PLC, whatever the protocol.
PlcBackendFactory simulatedPlcFactory();

} // namespace outside
