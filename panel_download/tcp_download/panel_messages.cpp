/*
 * Builds the outgoing messages as fixed-size byte arrays and checks the values that come in. Both
 * directions use an XOR check word, and an accepted version number can then be sorted by
 * versionGate.
 */
#include "panel_download/tcp_download/panel_messages.h"

#include "shell/helpers/byte_reader.h"

#include <initializer_list>

namespace tcp_download {

namespace {

// N must be twice the number of words: a longer list would write past the array, a shorter one
// leaves zeros at the end.
template <size_t N>
std::array<uint8_t, N> words(std::initializer_list<uint16_t> list)
{
    std::array<uint8_t, N> out{};
    size_t at = 0;
    for (uint16_t word : list) {
        out[at++] = static_cast<uint8_t>(word & 0xFF);
        out[at++] = static_cast<uint8_t>(word >> 8);
    }
    return out;
}

uint16_t word(int value) { return static_cast<uint16_t>(value); }

} // namespace

std::array<uint8_t, 4> msgHello() { return words<4>({tag::Hello, tag::Hello}); }

std::array<uint8_t, 6> msgDownloadStartShort()
{
    // The check word is the tag again, because XOR with 0 changes nothing.
    return words<6>({tag::DownloadStart, 0, tag::DownloadStart});
}

std::array<uint8_t, 18> msgDownloadStartTimed(const LocalTime &now)
{
    // The second word tells the forms apart, 1 here and 0 in the short one. The weekday is not
    // sent.
    const uint16_t body[] = {tag::DownloadStart, 1, word(now.hour), word(now.minute), word(now.second),
                             word(now.year), word(now.month), word(now.day)};
    uint16_t check = 0;
    for (uint16_t w : body)
        check ^= w;
    return words<18>({body[0], body[1], body[2], body[3], body[4], body[5], body[6], body[7], check});
}

std::optional<uint16_t> checkedValue(uint16_t messageTag, std::span<const uint8_t> body)
{
    if (body.size() != 4)
        return std::nullopt;
    shell::ByteReader reader(body);
    const auto value = reader.u16();
    const auto check = reader.u16();
    // Version 575 is 0x023F, so with the tag 0x9797 its check word must be 0x95A8.
    if (!value || !check || *check != (*value ^ messageTag))
        return std::nullopt;
    return value;
}

VersionGate versionGate(uint16_t version)
{
    if (version >= kCurrentRuntime)
        return VersionGate::Current;
    if (version >= kOldestUpgradable)
        return VersionGate::UpgradeRuntime;
    return VersionGate::TooOld;
}

} // namespace tcp_download
