// The seam between the driver library's calls and whatever answers them: a PLC on a serial line,
// a PLC over TCP, or the simulated PLC.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace outside {

// What Com1_LinkInitialize / Com2_LinkInitialize were given, already checked for range.
struct LinkSettings {
    int protocol = 0;   // row of the PLC protocol list, 0..25
    int baudCode = 6;   // position in 110, 300, ... 921600 (6 = 9600)
    int port = 0;       // 0..7 for COM1..COM8
    int parity = 0;     // 0 none, 1 odd, 2 even
    int dataBits = 3;   // 1..3 for 6..8 bits
    int stopCode = 0;   // 0 one stop bit, 2 two
};

// A write the backend stopped trying to make: the device did not take it, so what the server's
// image shows of that block since the write was queued is not what the device holds.
struct GivenUpWrite {
    bool bits = false;
    int station = 0;
    int address = 0;
    int count = 0;
    uint8_t code = 0;   // the driver code the write went out with
    // No reply proved it ran, nor that it did not: the device may have carried it out.
    bool outcomeUnknown = false;
};

// One open link. The driver calls it from one thread only (the server's pollers).
class PlcBackend {
public:
    virtual ~PlcBackend() = default;

    virtual void setStation(int station) = 0;
    // Starting a read replaces the one outstanding; its reply is taken with takeWords/takeBits.
    virtual void requestWords(int address, int count, uint8_t code) = 0;
    virtual void requestBits(int address, int count, uint8_t code) = 0;
    // True when the reply of the last read, or data the PLC sent unasked, was copied into
    // destination (at most destination.size() values).
    virtual bool takeWords(std::span<uint16_t> destination) = 0;
    virtual bool takeBits(std::span<uint8_t> destination) = 0;
    virtual bool writeWords(std::span<const uint16_t> source, int address, uint8_t code) = 0;
    virtual bool writeBit(int value, int address, uint8_t code) = 0;

    // How long one request may wait for its reply: the link's reply time-out, so that a PLC that
    // stays silent holds up no request behind it for longer than the poller waits.
    virtual void setReplyTimeout(std::chrono::milliseconds) {}
    // Called from the backend's own thread once the outstanding read's reply is there to take,
    // so that the poller takes it and asks again at once instead of on its next tick. A backend
    // that answers within the request call never calls it. After it is replaced (or cleared) the
    // old one is not called any more.
    virtual void setReplyReady(std::function<void()>) {}
    // How long until the outstanding read's reply can be taken, where the backend knows it (a
    // simulated PLC does; a line does not): a poller need not look for it before then.
    virtual std::optional<std::chrono::milliseconds> replyDueIn() const { return std::nullopt; }
    // Lines for the link log about what the backend did on its own (a write kept for resending,
    // resent...), oldest first, each taken once.
    virtual std::vector<std::string> takeNotes() { return {}; }
    // The writes given up since the last call, oldest first, each taken once.
    virtual std::vector<GivenUpWrite> takeGivenUp() { return {}; }
    // What answers the link, for the link log: "simulated PLC", "Modbus RTU master on ...".
    virtual std::string describe() const { return "simulated PLC"; }
};

// What a factory gives: the backend, or none and why (a missing device, no permission...).
struct PlcOpening {
    PlcOpening() = default;
    PlcOpening(std::unique_ptr<PlcBackend> opened) : backend(std::move(opened)) {}
    PlcOpening(std::string why) : failure(std::move(why)) {}
    std::unique_ptr<PlcBackend> backend;
    std::string failure;
    std::string note;   // added to the backend's description in the link log
};

// Opens a backend for link 1 or 2 with these settings; no backend when the link cannot be opened.
using PlcBackendFactory = std::function<PlcOpening(int link, const LinkSettings &settings)>;

} // namespace outside
