// How a link poller turns the read scheme a client sent into the reads it requests: entries that
// reach no PLC go, neighbouring blocks merge up to the block limit, longer blocks are split.
#pragma once

#include "comm_server/server_core/read_scheme.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace merlo {

using SchemeEntries = std::vector<ReadSchemeEntry>;

// The bit area that a protocol never reads; protocols 23..25 read every bit area.
std::optional<int> unreadBitArea(int protocol);

// Words or bits that one merged read may span.
int blockLimit(int kind, int protocol);

// Word entries of area 1 (the server's own registers), entries of areas that have no read code
// and bit entries of the protocol's unread bit area. An entry is taken out by moving the last entry into its place.
void removeUnreadEntries(SchemeEntries &entries, int protocol);

// Blocks longer than the block limit become consecutive blocks of at most the limit.
void splitLongEntries(SchemeEntries &entries, int protocol);

// Up to `passes` passes of the two merge sub-passes, stopping once one entry is left.
void mergeEntries(SchemeEntries &entries, int protocol, int passes);

// One log line per entry: kind, area, start, length.
QStringList schemeLogLines(const SchemeEntries &entries);

// The alarm bits a header asks to be read with every scheme of link 1.
struct AlarmBits {
    uint16_t address = 0;
    uint8_t count = 0;
};

struct Link1SchemeInput {
    int protocol = 0;
    bool extendedId = false;
    std::optional<AlarmBits> alarm;
};

struct CleanedScheme {
    SchemeEntries entries;
    QStringList log;
};

CleanedScheme cleanLink1Scheme(SchemeEntries entries, const Link1SchemeInput &input);
CleanedScheme cleanLink2Scheme(SchemeEntries entries, int protocol);

} // namespace merlo
