// The read schemes of the two links as the last client's screen asked for them; the link pollers
// clean, merge and poll them.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace merlo {

struct ReadSchemeEntry {
    uint8_t kind = 0;   // 0 word block, 1 bit block
    uint8_t area = 0;   // within the link, 0..7
    uint16_t start = 0;
    uint16_t length = 0;
    bool operator==(const ReadSchemeEntry &) const = default;
};

struct ReadSchemes {
    std::vector<ReadSchemeEntry> link1;
    std::vector<ReadSchemeEntry> link2;   // area n is word or bit area 8 + n
    bool operator==(const ReadSchemes &) const = default;
};

// An entry of another kind, an area past 7 or a block past the end of its area does not fit;
// the text names the first such entry.
std::optional<QString> schemeMisfit(const ReadSchemes &schemes);

// Makes every entry fit: a block past the end of its area ends with the area, an entry of
// another kind, of an area past 7 or starting past the area goes. One text per entry changed.
QStringList clipSchemes(ReadSchemes &schemes);

} // namespace merlo
