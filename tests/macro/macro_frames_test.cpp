// The changes a macro sends to the server: which operations send, what, and when they stay local.
#include "tests/macro/macro_fixture.h"

#include "shell/link_frames/frame_builder.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using namespace macro_test;
using Bytes = std::vector<uint8_t>;

// Builds the expected frame with the link's own encoder, so a comparison covers area, address and
// values at once. The encoder's result is dereferenced unchecked, so pass values it can encode.
Bytes words(uint16_t area, uint16_t address, std::vector<uint16_t> values)
{
    return *link_frames::encode(link_frames::MsgRegisterBlock{area, address, std::move(values)});
}

// A block of a single bit in bit area 0, the area the cases address with operand code 3.
Bytes bit(uint16_t index, uint16_t value)
{
    return *link_frames::encode(link_frames::MsgBitBlock{0, index, {value}});
}

// Gives the run first, first + 1 and so on, matching the words seeded in area 1: counting(1, 30)
// is what addresses 100 to 129 hold.
std::vector<uint16_t> counting(uint16_t first, size_t n)
{
    std::vector<uint16_t> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

// An empty frame list means that nothing may be sent. The last field is what the host answers when
// asked whether the link sends, and a case sets it only to turn sending off.
struct FrameCase {
    const char *name;
    std::vector<macro::Instruction> program;
    std::vector<Bytes> frames;
    bool sends = true;
};

// Several expected values follow from limits. Op 35 rounds bytes up to words and stops at 200: 3
// bytes send 2 words, 401 would need 201 and send 200. From 8100, 400 bytes would end at word
// 8299, past 8255, so nothing goes. The 4 sent for code 0x21 is bit 2 of a word that was 0.
TEST(MacroFrames, WhatGoesToTheServer)
{
    const FrameCase cases[] = {
        {"a move to area 0 sends the word", {two(11, 0, kW0, 100, kConst, 250)}, {words(0, 100, {250})}},
        {"a 32-bit move sends two words", {two(11, 0x01, kW0, 100, 0x10, 2)}, {words(0, 100, {2, 1})}},
        {"an unchanged move sends nothing", {two(11, 0, kW0, 100, kConst, 0)}, {}},
        {"a move to area 1 stays local", {two(11, 0, kW1, 100, kConst, 250)}, {}},
        {"arithmetic into area 0 sends nothing", {three(1, 0, kW0, 100, kConst, 1, kConst, 1)}, {}},
        {"without a link in panel mode nothing goes", {two(11, 0, kW0, 100, kConst, 250)}, {}, false},
        {"48 into area 8 sends as area 8", {two(48, 0, 1, 7, kConst, 5)}, {words(8, 7, {5})}},
        {"48 into area 9 stays local", {two(48, 0, 2, 7, kConst, 5)}, {}},
        {"44 into area 0 sends", {two(44, 0, kW0, 7, 1, 3)}, {words(0, 7, {9})}},
        {"45 sends two words", {two(11, 1, kW1, 20, kConst, 3), two(46, 0, kW1, 22, kW1, 20), two(45, 0, kW0, 7, kW1, 22)},
         {words(0, 7, {3, 0})}},
        {"30 on bit area 0 sends the bit", {one(30, 3, 40)}, {bit(40, 1)}},
        {"31 on a clear bit sends nothing", {one(31, 3, 40)}, {}},
        {"30 on a word bit of area 0 sends the word", {one(30, 0x21, 5)}, {words(0, 5, {4})}},
        {"32 on a word bit of area 1 stays local", {one(32, 0x22, 5)}, {}},
        {"12 of 40 words sends the first 30", {three(12, 0, kW0, 300, kW1, 100, kConst, 40)},
         {words(0, 300, counting(1, 30))}},
        {"12 of unchanged words sends nothing", {three(12, 0, kW0, 300, kW1, 500, kConst, 40)}, {}},
        {"35 of 401 bytes sends 200 words", {two(35, 0, kW1, 100, kConst, 401)}, {words(0, 100, counting(1, 200))}},
        {"35 ending past 8255 is refused", {two(35, 0, kW1, 8100, kConst, 400)}, {}},
        {"35 sends even unchanged words", {two(35, 0, kW1, 100, kConst, 3)}, {words(0, 100, {1, 2})}},
    };
    for (const FrameCase &c : cases) {
        Fixture f;
        f.host.sends = c.sends;
        // Area 1 holds 1 to 300 at addresses 100 to 399. Address 500 lies beyond that and stays 0,
        // which is why copying from there to untouched words of area 0 counts as no change.
        for (int k = 0; k < 300; ++k)
            f.words->write(1, 100 + k, static_cast<uint16_t>(k + 1));
        // The source of the op 44 case, which expects this 9 in its frame.
        f.words->write(8, 3, 9);
        // The Clock macro's slot: the Initial macro sends even what is unchanged (below).
        f.macros[1] = c.program;
        f.run(1);
        EXPECT_EQ(f.host.frames, c.frames) << c.name;
    }
}

// After a load the image holds the retained registers, not what the PLC holds: the Initial macro's
// writes go out even where the image shows the value already, or the PLC would never get them.
TEST(MacroFrames, TheInitialMacroSendsWhatTheImageAlreadyHolds)
{
    // Each of these writes leaves its target as it was: the word already holds 250, the bit is
    // clear, and the copied words are 0 on both sides. Run from slot 1 they would send nothing.
    const FrameCase cases[] = {
        {"a move of the value held", {two(11, 0, kW0, 100, kConst, 250)}, {words(0, 100, {250})}},
        {"31 on a clear bit", {one(31, 3, 40)}, {bit(40, 0)}},
        {"12 of unchanged words", {three(12, 0, kW0, 300, kW1, 500, kConst, 2)}, {words(0, 300, {0, 0})}},
        {"a sub-macro it calls", {one(27, 0, 1)}, {words(0, 100, {250})}},
        {"without a link in panel mode still nothing goes", {two(11, 0, kW0, 100, kConst, 250)}, {}, false},
    };
    for (const FrameCase &c : cases) {
        Fixture f;
        f.host.sends = c.sends;
        // Seeds the value the move writes, so the frame cannot be explained by a change.
        f.words->write(0, 100, 250);
        f.macros[0] = c.program;
        // Sub-macro n sits in slot n + 1. The case that calls it shows that the rule follows the
        // run begun in slot 0 and not the slot an instruction stands in.
        f.macros[2] = {two(11, 0, kW0, 100, kConst, 250)};   // sub-macro 1
        f.run(0);
        EXPECT_EQ(f.host.frames, c.frames) << c.name;
    }
}

} // namespace
