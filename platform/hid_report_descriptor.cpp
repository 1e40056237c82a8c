/*
 * Walks a report descriptor item by item and adds up the bits of input and output fields for each
 * report ID, then gives the longest report of either kind in bytes. Global items alter a running
 * state, which push and pop save and restore; each Input or Output item adds size times count from
 * that state to the sum of the current ID. Items that do not bear on the lengths are stepped over,
 * and the first malformed one ends the walk with its offset and a reason.
 */
#include "platform/hid_report_descriptor.h"

#include "shell/helpers/byte_reader.h"

#include <algorithm>
#include <array>
#include <map>

namespace platform {

namespace {

struct Globals {
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint32_t reportId = 0;
};

// Item tags (the prefix byte's high nibble) of the kinds this reader needs.
enum : uint8_t { MainInput = 8, MainOutput = 9, GlobalReportSize = 7, GlobalReportId = 8, GlobalReportCount = 9,
                 GlobalPush = 10, GlobalPop = 11 };
// A tag has a meaning only together with its type: 8 is Input among the main items but Report ID
// among the global ones.
enum : uint8_t { TypeMain = 0, TypeGlobal = 1 };

// A report of more bits than this is no device's; it keeps the sums far from overflowing.
constexpr uint64_t kMaxReportBits = 1u << 20;
constexpr size_t kMaxPushDepth = 16;

// Little-endian and unsigned: the bytes 34 12 (hex) give 0x1234, and an item without data gives 0.
uint32_t itemValue(std::span<const uint8_t> data)
{
    uint32_t value = 0;
    for (size_t i = 0; i < data.size(); ++i)
        value |= static_cast<uint32_t>(data[i]) << (8 * i);
    return value;
}

size_t bytesOf(uint64_t bits) { return static_cast<size_t>((bits + 7) / 8); }

} // namespace

std::expected<ReportLengths, DescriptorError> reportLengths(std::span<const uint8_t> descriptor)
{
    if (descriptor.size() > kMaxReportDescriptorSize)
        return std::unexpected(DescriptorError{0, "descriptor too long"});
    shell::ByteReader reader(descriptor);
    Globals globals;
    std::array<Globals, kMaxPushDepth> stack{};
    size_t depth = 0;
    std::map<uint32_t, uint64_t> inputBits, outputBits;
    bool usesIds = false;
    while (reader.remaining() > 0) {
        const size_t at = reader.offset();
        // The loop condition leaves at least this byte to read, so the result is used without a
        // check.
        const uint8_t prefix = *reader.u8();
        if (prefix == 0xFE) {   // long item: size, tag, data; no long item concerns the lengths
            const auto size = reader.u8();
            if (!size || !reader.u8() || !reader.bytes(*size))
                return std::unexpected(DescriptorError{at, "long item past the end"});
            continue;
        }
        // The low two bits give the data size, where 3 stands for four bytes. The prefix 0x75 has
        // size 1, type 1 and tag 7, a global Report Size with one data byte.
        const size_t size = (prefix & 3) == 3 ? 4 : prefix & 3;
        const auto data = reader.bytes(size);
        if (!data)
            return std::unexpected(DescriptorError{at, "item past the end"});
        const uint8_t type = (prefix >> 2) & 3;
        const uint8_t tag = prefix >> 4;
        const uint32_t value = itemValue(*data);
        if (type == TypeGlobal) {
            switch (tag) {
            case GlobalReportSize: globals.reportSize = value; break;
            case GlobalReportCount: globals.reportCount = value; break;
            case GlobalReportId:
                // The ID goes out as a single byte, and 0 is kept for fields declared without any
                // ID.
                if (value == 0 || value > 255)
                    return std::unexpected(DescriptorError{at, "report ID out of range"});
                globals.reportId = value;
                usesIds = true;
                break;
            case GlobalPush:
                if (depth == kMaxPushDepth)
                    return std::unexpected(DescriptorError{at, "push too deep"});
                stack[depth++] = globals;
                break;
            case GlobalPop:
                if (depth == 0)
                    return std::unexpected(DescriptorError{at, "pop without push"});
                // Brings back the report ID along with size and count; usesIds stays set.
                globals = stack[--depth];
                break;
            default: break;
            }
        } else if (type == TypeMain && (tag == MainInput || tag == MainOutput)) {
            // Widened before multiplying, as the product of two 32-bit values may need 64 bits.
            const uint64_t bits = static_cast<uint64_t>(globals.reportSize) * globals.reportCount;
            // A new ID starts at 0. A report's fields may be spread over several items, with other
            // reports in between.
            uint64_t &sum = (tag == MainInput ? inputBits : outputBits)[globals.reportId];
            sum += bits;
            if (bits > kMaxReportBits || sum > kMaxReportBits)
                return std::unexpected(DescriptorError{at, "report too long"});
        }
    }
    // 512 bits in the longest report give 64 bytes and a length of 65; 9 bits round up to 2 bytes
    // and give 3. A kind without any bits stays at 0, with no ID byte added.
    const auto longest = [](const std::map<uint32_t, uint64_t> &bits) {
        uint64_t most = 0;
        for (const auto &[id, sum] : bits)
            most = std::max(most, sum);
        // Windows counts the report ID byte also when the device uses none.
        return most == 0 ? size_t{0} : 1 + bytesOf(most);
    };
    return ReportLengths{longest(inputBits), longest(outputBits), usesIds};
}

} // namespace platform
