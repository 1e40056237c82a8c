// The broadcasts by which every register block the server reads reaches every registered client.
// Called by the pollers and the instrument statistics in the main thread.
#pragma once

#include <cstdint>
#include <span>

namespace merlo {

class LinkServer;
struct ServerContext;

// A frame carries at most this many registers.
inline constexpr int kMaxBroadcastCount = 255;

class Broadcaster {
public:
    Broadcaster(ServerContext &context, LinkServer &server) : context_(context), server_(server) {}

    // AreaAndCount holds the area in its low byte and the count in its high byte; the values are
    // taken from the image at Address. False for a block outside the image, which is not sent. A
    // client in its own download pause is passed over by the server.
    bool Single_W_Register(int areaAndCount, int address);
    bool Single_B_Register(int areaAndCount, int address);
    // The serial port (1-based) of a PLC link failed to open: every registered client hears it.
    void sendPortOpenFailed(int port);
    // A write to that block was given up (link frame 0xDCDC): every registered client hears it.
    void sendWriteGivenUp(bool bits, int area, int address, int count, bool outcomeUnknown);

private:
    void send(uint16_t code, int area, int address, std::span<const uint16_t> values);
    void sendEncoded(std::span<const uint8_t> frame);

    ServerContext &context_;
    LinkServer &server_;
};

} // namespace merlo
