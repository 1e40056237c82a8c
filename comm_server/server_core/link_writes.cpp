/*
 * Sends register and bit writes to the write queue and keeps link 1's images in step. Both senders
 * hand the image to the queue call and write it themselves only when nothing was queued, so a link
 * 1 write still shows in the image when no PLC is to hear it. Writes that a full queue dropped
 * come back through dropped, and droppedWriteLine words one such entry for the log.
 */
#include "comm_server/server_core/link_writes.h"

#include "comm_server/server_core/server_context.h"

namespace merlo {

WordWrite senderWRegister(ServerContext &context, int area, int address, std::span<const uint16_t> values,
                          std::vector<WriteEntry> *dropped, std::uint64_t client)
{
    // Word areas 1 and 9 are the server's own registers: their writes only reach the instruments.
    if ((area & 7) == 1)
        return WordWrite::ServerOwn;
    // Link 2's image shows only what its PLC replies.
    registers::WordImage *image = area < 8 ? &context.words : nullptr;
    const bool queued = context.writeQueues.queueWordWrite(area, address, values, image, dropped, client) > 0;
    if (!queued && image)
        context.words.writeBlock(area, address, values);
    // An empty block queues nothing yet counts as Queued, so NoWriteCode is kept for values that
    // had nowhere to go.
    return queued || values.empty() ? WordWrite::Queued : WordWrite::NoWriteCode;
}

bool senderBRegister(ServerContext &context, int area, int count, int address, uint16_t value,
                     std::vector<WriteEntry> *dropped, std::uint64_t client)
{
    // The lower bound matters here: a negative area must not reach the image write below.
    registers::BitImage *image = area >= 0 && area < 8 ? &context.bits : nullptr;
    const bool queued = context.writeQueues.queueBitWrite(area, address, count, value, image, dropped, client);
    if (!queued && image)
        context.bits.write(area, address, value != 0 ? 1 : 0);
    return queued;
}

QString droppedWriteLine(const WriteEntry &entry)
{
    const int link = entry.area < 8 ? 1 : 2;
    const QString what = entry.kind == WriteKind::Bit ? QStringLiteral("Bit") : QStringLiteral("Word");
    return QStringLiteral("ComLink%1.Queue full, not sent: %2.Area:%3 Addr:%4")
        .arg(link)
        .arg(what)
        .arg(entry.area)
        .arg(entry.address);
}

} // namespace merlo
