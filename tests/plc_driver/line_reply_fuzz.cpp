// Fuzz entry of the RTU and TCP reply framings and the check of which reply answers which
// request: whatever a line or a stream brings is taken apart without reading past it, and the
// buffer a line keeps stays bounded.
#include "outside/plc_driver/modbus/modbus_replies.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace outside::modbus;
    const uint16_t one = 1;
    const std::vector<uint8_t> requests[] = {readRequest(kReadHoldingRegisters, 0, 10), readRequest(kReadCoils, 3, 13),
                                             writeRegistersRequest(300, std::span<const uint16_t>(&one, 1)),
                                             writeCoilRequest(5, true)};
    std::vector<uint8_t> rtu;
    std::vector<uint8_t> tcp;
    // Fed in pieces of 7, so that frames also arrive split.
    for (std::size_t at = 0; at < size; at += 7) {
        const std::size_t n = std::min<std::size_t>(7, size - at);
        rtu.insert(rtu.end(), data + at, data + at + n);
        tcp.insert(tcp.end(), data + at, data + at + n);
        while (auto frame = takeRtuFrame(rtu)) {
            for (const auto &request : requests)
                (void)replyFits(request, frame->pdu);
        }
        if (rtu.size() > kMaxRtuBuffer)
            std::abort();
        TcpFrame out;
        TcpTake take = TcpTake::Frame;
        while ((take = takeTcpFrame(tcp, out)) == TcpTake::Frame) {
            for (const auto &request : requests)
                (void)replyFits(request, out.frame.pdu);
        }
        if (take == TcpTake::Broken)
            tcp.clear();
    }
    return 0;
}
