#include "comm_server/server_core/link_writes.h"

#include "comm_server/server_core/server_context.h"

namespace merlo {

WordWrite senderWRegister(ServerContext &context, int area, int address, std::span<const uint16_t> values)
{
    // Word areas 1 and 9 are the server's own registers: their writes only reach the instruments.
    if ((area & 7) == 1)
        return WordWrite::ServerOwn;
    const bool queued = context.writeQueues.queueWordWrite(area, address, values) > 0;
    if (area < 8)
        context.words.writeBlock(area, address, values);
    return queued || values.empty() ? WordWrite::Queued : WordWrite::NoWriteCode;
}

bool senderBRegister(ServerContext &context, int area, int count, int address, uint16_t value)
{
    const bool queued = context.writeQueues.queueBitWrite(area, address, count, value);
    if (area >= 0 && area < 8)
        context.bits.write(area, address, value != 0 ? 1 : 0);
    return queued;
}

} // namespace merlo
