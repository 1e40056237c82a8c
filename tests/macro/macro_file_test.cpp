// The macro loader: the instruction formats, and files that declare more than they hold.
#include "screen_model/macro/macro_file.h"

#include "tests/support/project_builder/package.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

namespace pb = project_builder;

// The 16-byte head with the count at bytes 4..5, then the instruction bytes.
std::vector<uint8_t> file(uint16_t count, std::vector<uint8_t> body)
{
    // The head's other bytes are not read.
    const std::array<uint8_t, 16> head = {0xA5, 0xA5, 0xA5, 0xA5, static_cast<uint8_t>(count),
                                          static_cast<uint8_t>(count >> 8), 0xA5, 0xA5, 0xA5, 0xA5,
                                          0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5};
    // Putting the head in front makes the instruction bytes begin at offset 16. The count is never
    // checked against the body, so a test can declare more instructions than the file holds.
    body.insert(body.begin(), head.begin(), head.end());
    return body;
}

// The size is 16 head bytes + 8 for op 11 + 1 for op 28 = 25. After the op byte come the flags,
// then a code byte and a low-byte-first value for each operand: 0x64, 0x00 reads as 100 and 0x34,
// 0x12 as 0x1234.
TEST(MacroFile, MoveAndEndAreTwentyFiveBytes)
{
    const auto bytes = file(2, {11, 0x71, 0x01, 0x64, 0x00, 0x50, 0x34, 0x12,   // op 11, 7 operand bytes
                                28});                                           // op 28, none
    ASSERT_EQ(bytes.size(), 25u);
    macro::MacroSlot slot;
    const auto result = macro::LoadMacro(bytes, slot);
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(result.issue, macro::LoadIssue::None);
    ASSERT_EQ(slot.size(), 2u);
    EXPECT_EQ(slot[0].Op, 11);
    EXPECT_EQ(slot[0].OpFlags, 0x71);
    EXPECT_EQ(slot[0].Code1, 1);
    EXPECT_EQ(slot[0].Value1, 100);
    EXPECT_EQ(slot[0].Code2, 0x50);
    EXPECT_EQ(slot[0].Value2, 0x1234);
    EXPECT_EQ(slot[1].Op, 28);
}

// Op 25 proves the lengths of the three ops before it. If any of them took an operand byte, the
// loader would start the fourth instruction at the wrong offset and the label would not read as 7.
TEST(MacroFile, OperationsWithoutOperandsTakeOneByte)
{
    const auto bytes = file(4, {34, 40, 200,                                    // one byte each
                                25, 0, 0, 7, 0});                               // op 25, label 7
    macro::MacroSlot slot;
    EXPECT_EQ(macro::LoadMacro(bytes, slot).count, 4);
    ASSERT_EQ(slot.size(), 4u);
    EXPECT_EQ(slot[2].Op, 200);
    EXPECT_EQ(slot[3].Op, 25);
    EXPECT_EQ(slot[3].Value1, 7);
}

// The stored text is cut to 50 characters, but the loader has to advance by the 60 the file
// declares. Advancing by 50 would take the next op from the remaining 'x' bytes instead of finding
// 43.
TEST(MacroFile, TextKeepsFiftyCharactersAndSkipsAllOfIt)
{
    std::vector<uint8_t> body = {14, 0, 2, 10, 0, 60};                          // op 14, area 1 word 10, 60 characters
    const std::string text(60, 'x');
    body.insert(body.end(), text.begin(), text.end());
    body.push_back(43);                                                         // op 43 right after the 60 bytes
    body.insert(body.end(), {0, 0, 9, 0});
    macro::MacroSlot slot;
    EXPECT_EQ(macro::LoadMacro(file(2, body), slot).count, 2);
    ASSERT_EQ(slot.size(), 2u);
    EXPECT_EQ(slot[0].OpText.view(), std::string(50, 'x'));
    EXPECT_EQ(slot[1].Op, 43);
    EXPECT_EQ(slot[1].Value1, 9);
}

// The expected count stands for both the number the loader reports and the number of instructions
// left in the slot.
struct BadFileCase {
    const char *name;
    std::vector<uint8_t> bytes;
    uint16_t count;
    macro::LoadIssue issue;
};

// An instruction is kept whole or not at all. In the count-of-3 case op 28 takes one byte and op
// 43 takes five, while op 11 needs eight and finds three, so two remain. The issue also depends on
// where the file ends: five bytes hold half of the count and give HeadTooShort, whereas eight
// bytes hold all of it and give Truncated.
TEST(MacroFile, FilesThatHoldLessThanTheyDeclare)
{
    // All 600 one-byte instructions are really present, so the result of 513 can come from the
    // slot limit alone and not from a short file.
    std::vector<uint8_t> manyEnds(600, 28);
    std::vector<uint8_t> textPastEnd = {14, 0, 2, 10, 0, 20, 'a', 'b'};
    const BadFileCase cases[] = {
        {"a count of 0 loads nothing whatever follows", file(0, {11, 0, 1, 0, 0, 0, 5, 0}), 0, macro::LoadIssue::None},
        {"an empty file", {}, 0, macro::LoadIssue::HeadTooShort},
        {"a file that ends inside the count", {0, 0, 0, 0, 9}, 0, macro::LoadIssue::HeadTooShort},
        {"a file that ends inside the head", {0, 0, 0, 0, 3, 0, 0, 0}, 0, macro::LoadIssue::Truncated},
        {"a count beyond the file keeps the whole instructions", file(3, {28, 43, 0, 2, 5, 0, 11, 0, 1}), 2,
         macro::LoadIssue::Truncated},
        {"a count above 513 keeps 513", file(600, manyEnds), 513, macro::LoadIssue::CountAboveSlot},
        {"a text running past the end is dropped", file(2, {28, 14, 0, 2, 10, 0, 20, 'a', 'b'}), 1,
         macro::LoadIssue::Truncated},
        {"a file larger than the macro buffer", std::vector<uint8_t>(macro::kMacroFileBufferSize + 1, 28), 0,
         macro::LoadIssue::FileTooLarge},
    };
    for (const BadFileCase &c : cases) {
        macro::MacroSlot slot(3);   // a previous load's instructions never survive
        const auto result = macro::LoadMacro(c.bytes, slot);
        EXPECT_EQ(result.count, c.count) << c.name;
        EXPECT_EQ(result.issue, c.issue) << c.name;
        // The slot itself is measured too, because a correct reported count would not show that
        // the three old entries are gone.
        EXPECT_EQ(slot.size(), c.count) << c.name;
    }
}

// The project builder writes the files the test projects carry: every format it writes comes back
// field for field.
TEST(MacroFile, BuilderFilesLoadFieldForField)
{
    pb::MacroFile written;
    written.instructions = {
        {.op = 1, .opFlags = 3, .code1 = 2, .value1 = 10, .code2 = 3, .value2 = 20, .code3 = 4, .value3 = 30},
        {.op = 11, .opFlags = 0x71, .code1 = 1, .value1 = 100, .code2 = 0x50, .value2 = 250},
        {.op = 27, .code1 = 0, .value1 = 3},
        {.op = 14, .code1 = 2, .value1 = 40, .text = "Hello"},
        {.op = 29},
        {.op = 47, .code1 = 2, .value1 = 1, .code2 = 2, .value2 = 2, .code3 = 0, .value3 = 3},
    };
    const std::vector<uint8_t> bytes = pb::EncodeMacroFile(written);
    macro::MacroSlot slot;
    // This has to be an ASSERT: the loop below runs to the slot's size and uses the same index
    // into the written instructions.
    ASSERT_EQ(macro::LoadMacro(bytes, slot).count, written.instructions.size());
    for (size_t k = 0; k < slot.size(); ++k) {
        const pb::MacroInstruction &w = written.instructions[k];
        const macro::Instruction &r = slot[k];
        EXPECT_EQ(r.Op, w.op) << k;
        // With this format the file carries just the op byte, so there are no operand fields to
        // compare.
        if (macro::FormatOf(w.op) == macro::OperandFormat::None)
            continue;
        EXPECT_EQ(r.OpFlags, w.opFlags) << k;
        EXPECT_EQ(r.Code1, w.code1) << k;
        EXPECT_EQ(r.Value1, w.value1) << k;
        // The text is compared for the formats without one as well, where both sides must be
        // empty.
        EXPECT_EQ(r.OpText.view(), w.text) << k;
        // The second operand is compared for the two- and three-operand formats, the third for the
        // latter alone. The other formats do not store these fields.
        if (macro::FormatOf(w.op) == macro::OperandFormat::Three || macro::FormatOf(w.op) == macro::OperandFormat::Two) {
            EXPECT_EQ(r.Code2, w.code2) << k;
            EXPECT_EQ(r.Value2, w.value2) << k;
        }
        if (macro::FormatOf(w.op) == macro::OperandFormat::Three) {
            EXPECT_EQ(r.Code3, w.code3) << k;
            EXPECT_EQ(r.Value3, w.value3) << k;
        }
    }
}

} // namespace
