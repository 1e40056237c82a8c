// Fuzz entry of the Modbus ASCII reply parser and the reply PDU checks: whatever a line brings
// is taken apart without reading past it.
#include "outside/plc_driver/modbus/modbus_ascii.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace outside::modbus;
    AsciiParser parser;
    std::span<const uint8_t> bytes(data, size);
    while (!bytes.empty()) {
        std::size_t used = 0;
        auto result = parser.feed(bytes, used);
        bytes = bytes.subspan(used);
        if (!result.frame)
            continue;
        const auto &pdu = result.frame->pdu;
        const int count = pdu.size() > 1 ? pdu[1] : 1;
        (void)parseRegistersReply(pdu, kReadHoldingRegisters, count / 2 + 1);
        (void)parseBitsReply(pdu, kReadCoils, count * 8);
        (void)parseWriteReply(pdu, kWriteMultipleRegisters, 0);
    }
    return 0;
}
