// Block, text and queue operations: 12..14, 33, 35..39, 47.
#include "screen_model/macro/macro_run.h"

#include "screen_runtime/numeric_keypad/decimal_text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace macro {

namespace {

constexpr int64_t kBlockEnd = 65100;          // no block may end beyond this word
constexpr int64_t kSystemFirst = 8200;        // a copy may not end among the system registers
constexpr int64_t kSystemLast = 9999;
constexpr size_t kCopyFrameWords = 30;
constexpr int64_t kSendBlockEnd = 8255;
constexpr uint64_t kSendBlockWords = 200;
constexpr uint16_t kQueueTakeLimit = 255;
constexpr uint32_t kMaxDecimals = 5;
constexpr uint8_t kDateLength = 19;           // 10 words, the text ended by a 0 byte
constexpr uint8_t kTimeLength = 15;           // 8 words

// Codes 1..7 give areas 0..6. Code 0 marks a constant and would give -1, so callers test for it
// first.
int areaOf(uint8_t code) { return (code & 7) - 1; }

std::string twoDigits(int value) { return shell::PadTwoDigits(std::to_string(value)); }

} // namespace

void MacroRun::blockCopy(const Instruction &i)
{
    if ((i.Code1 & 7) == 0 || (i.Code2 & 7) == 0)
        return;
    // The two index registers shift the blocks; RunMacro sets both to 0 before a run starts.
    const int64_t destination = i.Value1 + int64_t{c_.words.read(registers::kInternalArea, kIndexDestination)};
    const int64_t source = i.Value2 + int64_t{c_.words.read(registers::kInternalArea, kIndexSource)};
    const int64_t count = valueOf(i.Code3, i.Value3, wide(i));
    // One past the last word: 10 words to 65090 end at 65100 and still pass. The sums are 64-bit,
    // so a 32-bit count cannot wrap them below the limits.
    const int64_t end = destination + count;
    if (end > kBlockEnd || source + count > kBlockEnd || (end >= kSystemFirst && end <= kSystemLast))
        return;
    // Paid after the limits are checked and before the buffer is allocated, so a refused copy
    // costs nothing and the buffer stays within 65100 words.
    if (!payForWords(static_cast<uint64_t>(count)))
        return;
    // The whole source is buffered before anything is written, so overlapping blocks copy
    // correctly.
    std::vector<uint16_t> block(static_cast<size_t>(count));
    c_.words.readBlock(areaOf(i.Code2), static_cast<int>(source), block);
    const int area = areaOf(i.Code1);
    // The initial run counts as a change, so its copies to the PLC area are sent even when the
    // words are equal. The comparison has to come before writeBlock, which overwrites the old
    // words.
    bool changed = initialRun_;
    for (size_t k = 0; k < block.size() && !changed; ++k)
        changed = c_.words.read(area, static_cast<int>(destination) + static_cast<int>(k)) != block[k];
    c_.words.writeBlock(area, static_cast<int>(destination), block);
    if (changed && area == kPlcArea)
        sendWords(kPlcArea, static_cast<int>(destination),
                  std::span<const uint16_t>(block).first(std::min(block.size(), kCopyFrameWords)));
}

// In 32-bit mode the count may be 32-bit too; each word still takes the low half of B.
void MacroRun::fill(const Instruction &i)
{
    if ((i.Code1 & 7) == 0)
        return;
    const bool w = wide(i);
    const int64_t count = valueOf(i.Code3, i.Value3, w);
    if (i.Value1 + count > kBlockEnd || !payForWords(static_cast<uint64_t>(count)))
        return;
    const std::vector<uint16_t> block(static_cast<size_t>(count),
                                      static_cast<uint16_t>(valueOf(i.Code2, i.Value2, w)));
    c_.words.writeBlock(areaOf(i.Code1), i.Value1, block);
}

void MacroRun::text(const Instruction &i)
{
    if ((i.Code1 & 7) == 0)
        return;
    const std::string_view text = i.OpText.view();
    // The length fits in 8 bits because OpText holds at most 50 characters.
    writeText(areaOf(i.Code1), i.Value1, text, static_cast<uint8_t>(text.size()));
}

void MacroRun::tickCounter(const Instruction &i)
{
    if ((i.Code1 & 7) == 0)
        return;
    // Writes 32 bits whatever the instruction's width, as wide(i) is not consulted.
    c_.words.write32(areaOf(i.Code1), i.Value1, c_.MacroTickCounter);
}

// The words go out as area 0 whichever area they come from: the macro's way of handing a block
// of internal registers to the PLC.
void MacroRun::sendBlock(const Instruction &i)
{
    if ((i.Code1 & 7) == 0)
        return;
    const uint64_t n = valueOf(i.Code2, i.Value2, wide(i));
    // Two units of n make one word, rounded up: n = 5 gives 3 words, and 399 or more gives 200. In
    // 64 bits, n + 1 cannot wrap.
    const uint64_t count = std::min((n + 1) / 2, kSendBlockWords);
    // Payment is tested last, so a block that is out of range or has no link to go to costs
    // nothing.
    if (i.Value1 + static_cast<int64_t>(count) > kSendBlockEnd || !c_.host.linkSends() || !payForWords(count))
        return;
    std::vector<uint16_t> block(count);
    c_.words.readBlock(areaOf(i.Code1), i.Value1, block);
    sendWords(kPlcArea, i.Value1, block);
}

// A constant second operand takes nothing from the queue; it only empties it.
void MacroRun::takeFreeQueue(const Instruction &i)
{
    registers::WordImage &w = c_.words;
    const int area = registers::kInternalArea;
    if ((i.Code2 & 7) != 0) {
        // The first word of the queue is its count and the queued words follow it. With a count of
        // 300, 255 words are handed over and the reset below drops the rest.
        const uint16_t count = std::min(w.read(area, registers::kFreeReceiveQueue), kQueueTakeLimit);
        w.write(area, i.Value2, count);
        std::vector<uint16_t> queued(count);
        w.readBlock(area, registers::kFreeReceiveQueue + 1, queued);
        for (size_t k = 0; k < queued.size(); ++k)
            w.write(area, i.Value1 + static_cast<int>(k), queued[k]);
    }
    w.write(area, registers::kFreeReceiveQueue, 0);
}

void MacroRun::numberToText(const Instruction &i)
{
    const bool w = wide(i);
    int64_t value = i.Value2;
    if ((i.Code2 & 7) != 0) {
        const uint32_t raw = valueOf(i.Code2, i.Value2, w);
        // A register is read as signed, a constant is not: in 16-bit mode 0xFFFF gives -1 from a
        // register but 65535 as a constant.
        value = w ? int64_t{static_cast<int32_t>(raw)} : int64_t{static_cast<int16_t>(raw)};
    }
    const auto decimals = static_cast<int>(std::min(valueOf(i.Code3, i.Value3, w), kMaxDecimals));
    std::string text = std::to_string(value);
    if (decimals >= 1)
        text = numeric_keypad::FormatDecimal(text, decimals);
    const uint8_t width = w ? 12 : 8;
    // Padding to a fixed width lets a short number cover all of a longer one written there before.
    // The longest 32-bit value, -2147483648, has 11 characters, which leaves one for a decimal
    // point.
    text.resize(width, ' ');
    writeText(registers::kInternalArea, i.Value1, text, width);
}

void MacroRun::dateText(const Instruction &i)
{
    // The qualified name is needed because the local variable hides the method of the same name.
    // The call also charges the clock reading to a looping run.
    const LocalTime now = MacroRun::now();
    const std::string text = std::to_string(now.year) + "-" + twoDigits(now.month) + "-" + twoDigits(now.day);
    writeText(registers::kInternalArea, i.Value1, text, kDateLength);
}

void MacroRun::timeText(const Instruction &i)
{
    const LocalTime now = MacroRun::now();
    // Only the minute and second go through twoDigits; the hour is written as it is, so the text
    // varies in length.
    const std::string text = std::to_string(now.hour) + ":" + twoDigits(now.minute) + ":" + twoDigits(now.second);
    writeText(registers::kInternalArea, i.Value1, text, kTimeLength);
}

// Compares up to 50 words of area 1; no words compare equal.
void MacroRun::blockCompare(const Instruction &i)
{
    const int area = registers::kInternalArea;
    // The limit also fixes where the result goes, directly behind the first block: with Value1 =
    // 100 and n = 4, words 100..103 are compared and 104 receives 1 or 0. With n = 0 the result
    // lands on Value1 itself.
    const int n = std::min<int>(i.Value3, 50);
    if (!payForWords(static_cast<uint64_t>(n)))
        return;
    bool equal = true;
    for (int k = 0; k < n && equal; ++k)
        equal = c_.words.read(area, i.Value1 + k) == c_.words.read(area, i.Value2 + k);
    c_.words.write(area, i.Value1 + n, equal ? 1 : 0);
}

} // namespace macro
