// A client's register and bit writes: into the link's write queue, and for link 1 into the
// server's images too (link 2's image shows only what its PLC replies).
#pragma once

#include "comm_server/server_core/write_queue.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace merlo {

struct ServerContext;

enum class WordWrite {
    Queued,
    ServerOwn,     // word areas 1 and 9 reach only the instruments
    NoWriteCode,   // the area has no write code: the PLC hears nothing
};

// From the client side, for a register block of word area 0..15 that fits its area. Writes that a
// full queue dropped for it are added to dropped; client is the connection that writes.
WordWrite senderWRegister(ServerContext &context, int area, int address, std::span<const uint16_t> values,
                          std::vector<WriteEntry> *dropped = nullptr, std::uint64_t client = 0);

// From the main window, for the bit write message: one bit, whatever count says. False when the
// bit reaches no PLC: its area has no write code, or there is no such area.
bool senderBRegister(ServerContext &context, int area, int count, int address, uint16_t value,
                     std::vector<WriteEntry> *dropped = nullptr, std::uint64_t client = 0);

// The link-log line that tells of a write a full queue dropped.
QString droppedWriteLine(const WriteEntry &entry);

} // namespace merlo
