// Blocks from the link into the images, the free-protocol receive queue, and the server's
// notices to the main window.
#include "link_fixture.h"

#include "shell/link_client/image_blocks.h"
#include "shell/registers/system_registers.h"

namespace {

using namespace link_testing;
using link_client::copyBitBlock;
using link_client::copyRegisterBlock;
using link_frames::MsgBitBlock;
using link_frames::MsgRegisterBlock;
using registers::kInternalArea;

// Tests how blocks change the register images, first by calling the copy functions directly, then
// over a connection to a test server. A copy refuses a block outside the image, leaves held cells
// alone until the hold ends, and returns the cells it changed. In the connected tests the received
// frames end up as image values, recent events or messages to the window, and the checks wait for
// such an effect. A good block sent last often serves as a marker: once its value shows, the
// frames before it have been handled. The helpers wordsOf and spansOf turn images and change sets
// into vectors that can be compared.
std::vector<uint16_t> wordsOf(const registers::WordImage &image, int area, int first, int count)
{
    // The read takes no count: the size of the vector says how many words to fetch.
    std::vector<uint16_t> values(static_cast<size_t>(count));
    image.readBlock(area, first, values);
    return values;
}

TEST(FreeProtocolQueue, TheBlockAt20000AppendsItsDataWordsBehindTheWritePosition)
{
    auto image = std::make_unique<registers::WordImage>();
    image->write(kInternalArea, 25000, 0x0A00 | 254); // only the low byte is the position
    // The first word, 4, counts itself, so the data are the three words 11, 12 and 13, and 99 is
    // left over. From position 254 they go to slots 254, 255 and 0.
    ASSERT_TRUE(copyRegisterBlock(*image, MsgRegisterBlock{kInternalArea, 20000, {4, 11, 12, 13, 99}}));
    EXPECT_EQ(image->read(kInternalArea, 25001 + 254), 11);
    EXPECT_EQ(image->read(kInternalArea, 25001 + 255), 12);
    EXPECT_EQ(image->read(kInternalArea, 25001 + 0), 13) << "the ring wraps after 256 words";
    // The new position is (254 + 3) % 256 = 1. The high byte 0x0A is not kept, or the word would
    // read 0x0A01.
    EXPECT_EQ(image->read(kInternalArea, 25000), 1) << "position 254 advanced by 3, modulo 256";
    EXPECT_EQ(image->read(kInternalArea, 25001 + 1), 0) << "word 5 of the block is not data";
}

struct QueueCase {
    const char *name;
    MsgRegisterBlock block;
    uint16_t position;   // word 25000 afterwards
};

TEST(FreeProtocolQueue, OnlyWordArea1FeedsItAndItStaysInsideItsRegisters)
{
    // The queue is fed when a block starts at 20000, not when it merely covers that address: the
    // block from 19999 does write 4 into word 20000, yet appends nothing. In the last case words
    // 20001 to 20119 are appended, which moves the position by 119. They are all zero in a new
    // image, so the position is the sole sign of them.
    const QueueCase cases[] = {
        {"same address in word area 0", {0, 20000, {4, 1, 2, 3}}, 0},
        {"another address of area 1", {kInternalArea, 19999, {0, 4, 1, 2, 3}}, 0},
        {"count 1: no data words", {kInternalArea, 20000, {1}}, 0},
        {"count 0", {kInternalArea, 20000, {0}}, 0},
        {"count 65535 reads no further than word 20119", {kInternalArea, 20000, {65535}}, 119},
    };
    for (const QueueCase &c : cases) {
        auto image = std::make_unique<registers::WordImage>();
        // A marker just behind the receive area: if the copy read one word too far, it would turn
        // up in the queue.
        image->write(kInternalArea, 20120, 0xBEEF); // past the receive block
        ASSERT_TRUE(copyRegisterBlock(*image, c.block)) << c.name;
        EXPECT_EQ(image->read(kInternalArea, 25000), c.position) << c.name;
        const auto queue = wordsOf(*image, kInternalArea, 25001, 256);
        EXPECT_EQ(std::ranges::count(queue, 0xBEEF), 0) << c.name;
        EXPECT_EQ(std::ranges::count_if(queue, [](uint16_t w) { return w != 0; }), 0)
            << c.name << ": no data word was appended";
    }
}

TEST(BitBlocks, ABitIsSetWhenTheLowByteOfItsWordIsNonzero)
{
    auto image = std::make_unique<registers::BitImage>();
    // Set beforehand, so that the word 0x0100 has to clear this bit and not just leave a zero
    // alone.
    image->write(3, 11, 1);
    ASSERT_TRUE(copyBitBlock(*image, MsgBitBlock{3, 10, {0x0001, 0x0100, 0xFF00, 0x00FF, 0}}));
    const uint8_t expected[] = {1, 0, 0, 1, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(image->read(3, 10 + i), expected[i]) << "bit " << i;
    // Bit 15000 is the last of its area and the block would need 15001 as well. The block is
    // refused whole, so even the bit that would fit stays 0.
    EXPECT_FALSE(copyBitBlock(*image, MsgBitBlock{3, 15000, {1, 1}})) << "past the area";
    EXPECT_EQ(image->read(3, 15000), 0);
}

// The hold's clock, stepped by hand.
registers::WordImage::HoldClock::time_point heldNow{};
// The images take this function as their clock. The time it returns is shared by the tests and
// never set back, which does no harm because a hold depends on the time passed since it began and
// each test makes its own image.
registers::WordImage::HoldClock::time_point heldClock() { return heldNow; }

// A value this side wrote and sent is held against blocks the server read from the PLC before the
// PLC had it: they would put the old value back, and the frame the keypad sends after it closes is
// built from the image.
TEST(HeldWrites, ABlockReadBeforeTheWriteLandedDoesNotUndoIt)
{
    auto image = std::make_unique<registers::WordImage>();
    image->setHoldClock(&heldClock);
    image->write(0, 320, 5);   // what the PLC held
    const uint16_t entry[] = {42};
    // The hold is noted first and the image written after it; the hold by itself does not put the
    // value into the image.
    image->holdBlock(0, 320, entry);
    image->write(0, 320, 42);

    // The block covers 318 to 320 and still carries the old 5 for the held word. That one word is
    // skipped while the rest of the block is taken, and the copy still counts as a success.
    ASSERT_TRUE(copyRegisterBlock(*image, MsgRegisterBlock{0, 318, {7, 8, 5}}));
    EXPECT_EQ(wordsOf(*image, 0, 318, 3), (std::vector<uint16_t>{7, 8, 42})) << "its neighbours are taken";
    // A block that brings the held value itself proves that the write arrived, and so ends the
    // hold. The 0 that follows is then accepted although the clock has not moved.
    ASSERT_TRUE(copyRegisterBlock(*image, MsgRegisterBlock{0, 320, {42}}));
    EXPECT_EQ(image->heldCount(), 0u) << "the PLC has it: the hold ends";
    ASSERT_TRUE(copyRegisterBlock(*image, MsgRegisterBlock{0, 320, {0}}));
    EXPECT_EQ(image->read(0, 320), 0) << "what the PLC does with it later is shown";
}

TEST(HeldWrites, AHoldEndsByTimeAndANewerHoldReplacesAnOlder)
{
    struct Step {
        const char *name;
        std::vector<uint16_t> holds;   // values held at 320, oldest first
        std::chrono::milliseconds later;
        uint16_t block;   // what the link brings for 320 then
        uint16_t shown;
    };
    using std::chrono::milliseconds;
    // Moving the clock by exactly this time is enough: at the limit itself the hold is already
    // over.
    const auto hold = registers::WordImage::kHoldFor;
    const Step steps[] = {
        {"stale block within the hold", {42}, milliseconds(0), 5, 42},
        {"the PLC kept its own value: shown once the hold ran out", {42}, hold, 5, 5},
        {"the older of two holds is stale too", {42, 43}, milliseconds(0), 42, 43},
        {"the newer one ends it", {42, 43}, milliseconds(0), 43, 43},
    };
    for (const Step &s : steps) {
        auto image = std::make_unique<registers::WordImage>();
        image->setHoldClock(&heldClock);
        // Holding the same register again replaces the value waited for. After 42 and then 43, a
        // block with 42 is old news and 43 stays on show.
        for (uint16_t v : s.holds) {
            const uint16_t one[] = {v};
            image->holdBlock(0, 320, one);
            image->write(0, 320, v);
        }
        // The clock moves after the holds are set and before the block comes, so this is the age
        // of the newest hold.
        heldNow += s.later;
        ASSERT_TRUE(copyRegisterBlock(*image, MsgRegisterBlock{0, 320, {s.block}})) << s.name;
        EXPECT_EQ(image->read(0, 320), s.shown) << s.name;
    }
}

TEST(HeldWrites, ABitBlockReadBeforeTheBitWriteDoesNotUndoIt)
{
    auto image = std::make_unique<registers::BitImage>();
    image->setHoldClock(&heldClock);
    const uint8_t on[] = {1};
    image->holdBlock(0, 7, on);
    image->write(0, 7, 1);
    // Bits follow the rule for words: the block covers bits 6 to 8, and its 0 for the held bit 7
    // is passed over while its neighbours are set.
    ASSERT_TRUE(copyBitBlock(*image, MsgBitBlock{0, 6, {1, 0, 1}}));
    EXPECT_EQ(image->read(0, 6), 1);
    EXPECT_EQ(image->read(0, 7), 1) << "the stale 0 is not taken";
    EXPECT_EQ(image->read(0, 8), 1);
    // The matching 1 releases the bit, so the 0 in the next block is taken.
    ASSERT_TRUE(copyBitBlock(*image, MsgBitBlock{0, 7, {1}}));
    ASSERT_TRUE(copyBitBlock(*image, MsgBitBlock{0, 7, {0}}));
    EXPECT_EQ(image->read(0, 7), 0);
}

// A run of cells in one area, with both ends included: first equals last for a single cell.
struct Span {
    int area;
    int first;
    int last;
};

struct ChangeCase {
    const char *name;
    MsgRegisterBlock block;
    std::vector<Span> changed;
};

// Gives at most one span per area, in rising order of area, from the lowest changed cell to the
// highest. Unchanged cells between them are inside the span: when 99 and 103 change, the result is
// 99..103.
std::vector<Span> spansOf(const registers::ChangedCells &cells)
{
    std::vector<Span> spans;
    for (int area = 0; area < registers::kAreaCount; ++area) {
        if (const auto s = cells.span(area))
            spans.push_back({area, s->first, s->last});
    }
    return spans;
}

// The test library needs the comparison to check vectors of spans, and uses PrintTo below to show
// them readably when a check fails.
bool operator==(const Span &a, const Span &b) { return a.area == b.area && a.first == b.first && a.last == b.last; }
void PrintTo(const Span &s, std::ostream *os) { *os << "area " << s.area << " " << s.first << ".." << s.last; }

// The screen draws what a block changed: the cells whose values it changed, and no others. Words
// 100..102 of area 0 hold 1, 2, 3 and word 102 is held for a write of 3.
TEST(ChangedByABlock, OnlyTheCellsWhoseValueItChangedAreNamed)
{
    // In the last case the block writes 2 and 11 to words 20000 and 20001, then 11 is appended at
    // 25001 and the position at 25000 becomes 1. All of that lies in one area, so it is reported
    // as the single span 20000..25001.
    const ChangeCase cases[] = {
        {"the values already shown", {0, 100, {1, 2, 3}}, {}},
        {"one in the middle", {0, 99, {0, 1, 9, 3}}, {{0, 101, 101}}},
        {"the first and the last", {0, 99, {5, 1, 2, 3, 6}}, {{0, 99, 103}}},
        {"the held register keeps its value", {0, 100, {1, 2, 8}}, {}},
        {"another area", {8, 100, {1}}, {{8, 100, 100}}},
        {"the free receive block and its queue", {kInternalArea, 20000, {2, 11}}, {{kInternalArea, 20000, 25001}}},
    };
    for (const ChangeCase &c : cases) {
        auto image = std::make_unique<registers::WordImage>();
        const uint16_t shown[] = {1, 2, 3};
        image->writeBlock(0, 100, shown);
        const uint16_t held[] = {3};
        image->holdBlock(0, 102, held);
        const auto changed = copyRegisterBlock(*image, c.block);
        // This is about the block being accepted, not about a change: an accepted block that
        // changes nothing gives an empty set, a refused one gives no set at all.
        ASSERT_TRUE(changed) << c.name;
        EXPECT_EQ(spansOf(*changed), c.changed) << c.name;
    }
    // Word 65100 is the last of an area, and two words from there would need 65101.
    auto image = std::make_unique<registers::WordImage>();
    EXPECT_FALSE(copyRegisterBlock(*image, MsgRegisterBlock{0, 65100, {1, 2}})) << "outside";

    auto bits = std::make_unique<registers::BitImage>();
    bits->write(3, 10, 1);
    // The low bytes give 1, 0 and 1. Bit 10 was already 1 and bit 11 already 0, which leaves bit
    // 12 as the one change.
    const auto changed = copyBitBlock(*bits, MsgBitBlock{3, 10, {0x0001, 0x0100, 0x0002}});
    ASSERT_TRUE(changed);
    EXPECT_EQ(spansOf(*changed), (std::vector<Span>{{3, 12, 12}})) << "0x0100 is a 0, as bit 11 was";
}

// A frame the client must drop, sent as raw bytes. The frames with a wrong check or an unknown
// code are dropped silently; those that pass the check but break a bound are reported.
struct StreamCase {
    const char *name;
    Bytes bad;
    bool reported;   // a recent event tells the operator once
};

class BlocksFromTheLink : public LinkTest {};

TEST_F(BlocksFromTheLink, ABlockThatFailsItsCheckOrBoundsIsDroppedAndTheNextLands)
{
    using link_frames::testing::checked;
    using link_frames::testing::words;
    const Bytes tooMany = link_frames::encode(MsgRegisterBlock{0, 0, std::vector<uint16_t>(2001, 1234)}).value();
    const StreamCase cases[] = {
        {"bad check", words({3, 0, 1, 500, 1234, 0xFFFF}), false},
        {"area 16", checked({3, 16, 1, 500, 1234}), true},
        {"address and count past 65100", checked({3, 0, 2, 65100, 1234, 1234}), true},
        {"more values than the receive buffer", tooMany, true},
        {"bit block past its area", checked({4, 0, 2, 15000, 1, 1}), true},
        {"unknown code words", words({0x7777, 0x8888}), false},
    };
    TestLinkServer server;
    // The helper's own assertions end just the helper, so the wrapper is needed to stop the test
    // when connecting fails.
    ASSERT_NO_FATAL_FAILURE(connect(server));
    uint16_t next = 1;
    for (const StreamCase &c : cases) {
        const size_t eventsBefore = static_cast<size_t>(events_.all().size());
        ASSERT_TRUE(server.send(c.bad)) << c.name;
        // The good block goes out right behind the bad one, so its arrival shows both that the bad
        // frame has been dealt with and that the client found the start of the next one.
        ASSERT_TRUE(server.send(registerBlock(0, 600, {next}))) << c.name;
        // The value differs in each round, otherwise the one left by the round before would end
        // the wait too early.
        ASSERT_TRUE(waitUntil([&] { return words_->read(0, 600) == next; })) << c.name;
        // These four cells are the start addresses used by the bad frames; a partly copied block
        // would show here.
        EXPECT_EQ(words_->read(0, 500), 0) << c.name;
        EXPECT_EQ(words_->read(0, 0), 0) << c.name;
        EXPECT_EQ(words_->read(0, 65100), 0) << c.name;
        EXPECT_EQ(bits_->read(0, 15000), 0) << c.name;
        EXPECT_EQ(static_cast<size_t>(events_.all().size()), eventsBefore + (c.reported ? 1 : 0)) << c.name;
        ++next;
    }
    EXPECT_TRUE(client_->connected()) << "nothing here needs the link closed";
    // The end is the address after the last word: one word at 600 gives 601.
    EXPECT_EQ(client_->lastBlockEnd(), 601);
}

// Blocks that change the images are one notice to the main window until it takes the changes;
// a block that changes nothing is none, and a change after the take is told again.
TEST_F(BlocksFromTheLink, ChangesAreOneNoticeUntilTheyAreTaken)
{
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    // The last block of each burst changes nothing and ends at a word of its own: once the client
    // has it, the receiver has handled the blocks before it.
    const auto burst = [&](std::vector<Bytes> frames, int32_t endsAt) {
        for (const Bytes &frame : frames)
            ASSERT_TRUE(server.send(frame));
        // Waits for the address behind the closing block, which is why each burst closes at an
        // address of its own: 700 gives 701, 800 gives 801 and 900 gives 901.
        ASSERT_TRUE(waitUntil([&] { return client_->lastBlockEnd() == endsAt; }));
    };
    ASSERT_NO_FATAL_FAILURE(burst({registerBlock(0, 100, {1, 2}), registerBlock(2, 7, {5}),
                                   link_frames::encode(MsgBitBlock{1, 40, {1}}).value(), registerBlock(0, 700, {0})},
                                  701));
    ASSERT_TRUE(waitUntil([&] { return window_.imageNotices == 1; }));
    // Gives a second notice, if one was queued, the chance to arrive before the count is checked
    // again.
    QCoreApplication::processEvents();
    EXPECT_EQ(window_.imageNotices, 1);
    // Taking the changes hands them over, empties the set, and lets the next change give a new
    // notice.
    registers::ImageChanged taken = client_->takeImageChanges();
    EXPECT_EQ(spansOf(taken.words), (std::vector<Span>{{0, 100, 101}, {2, 7, 7}}));
    EXPECT_EQ(spansOf(taken.bits), (std::vector<Span>{{1, 40, 40}}));

    ASSERT_NO_FATAL_FAILURE(burst({registerBlock(0, 100, {1, 2}), registerBlock(0, 800, {0})}, 801));
    QCoreApplication::processEvents();
    EXPECT_EQ(window_.imageNotices, 1) << "the same values again";
    EXPECT_TRUE(client_->takeImageChanges().empty());

    // Word 101 held 2 from the first burst and becomes 3, so the new notice names this word and
    // nothing from the changes taken earlier.
    ASSERT_NO_FATAL_FAILURE(burst({registerBlock(0, 101, {3}), registerBlock(0, 900, {0})}, 901));
    ASSERT_TRUE(waitUntil([&] { return window_.imageNotices == 2; }));
    taken = client_->takeImageChanges();
    EXPECT_EQ(spansOf(taken.words), (std::vector<Span>{{0, 101, 101}}));
    EXPECT_TRUE(taken.bits.empty());
}

TEST_F(BlocksFromTheLink, TheSameBoundsFaultIsReportedOncePerConnection)
{
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    // The words are the frame code, area 20, count 1, address 5 and the value 5. The event further
    // down lists them as area, address and count: (20, 5, 1).
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(server.send(link_frames::testing::checked({3, 20, 1, 5, 5})));
    // A marker sent on the same connection: when it lands, all three faulty blocks have been
    // handled and the number of events is final.
    ASSERT_TRUE(server.send(registerBlock(0, 1, {1})));
    ASSERT_TRUE(waitUntil([&] { return words_->read(0, 1) == 1; }));
    const QStringList events = events_.all();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0], QStringLiteral("Received block dropped: area outside the register images (20, 5, 1)"));
}

TEST_F(BlocksFromTheLink, BitBlocksAndSplitFramesLand)
{
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    const Bytes bitFrame = link_frames::encode(MsgBitBlock{2, 40, {1, 0x0100, 7}}).value();
    // From 65000 on, 101 words end at 65100, the last word of the area, so this is also the
    // largest address a block may reach.
    const Bytes wordFrame = registerBlock(8, 65000, std::vector<uint16_t>(101, 9));
    Bytes stream = bitFrame;
    stream.insert(stream.end(), wordFrame.begin(), wordFrame.end());
    // Sending single bytes makes the client put frames together from pieces, and also find where
    // the bit frame ends and the word frame begins.
    for (uint8_t byte : stream)
        ASSERT_TRUE(server.send(std::span(&byte, 1)));
    ASSERT_TRUE(waitUntil([&] { return words_->read(8, 65100) == 9; }));
    EXPECT_EQ(bits_->read(2, 40), 1);
    EXPECT_EQ(bits_->read(2, 41), 0);
    EXPECT_EQ(bits_->read(2, 42), 1);
    EXPECT_EQ(words_->read(8, 65000), 9);
}

// One requested screen, and whether the window, which shows screen 7, is expected to change to it.
struct ScreenCase {
    const char *name;
    uint16_t screen;
    bool shown;
};

TEST_F(BlocksFromTheLink, SwitchScreenShowsOnlyAnotherProjectScreen)
{
    const ScreenCase cases[] = {
        {"screen 240 is built in", 240, false},
        {"screen 65535", 65535, false},
        {"the shown screen", 7, false},
        {"another screen", 5, true},
        {"screen 239", 239, true},
        {"screen 0", 0, true},
    };
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    for (const ScreenCase &c : cases) {
        // The window is put back to screen 7 and both records are cleared, so that a round does
        // not depend on the one before it.
        window_.shownScreen = 7;
        window_.screenChanges.clear();
        pump_.seen.clear();
        ASSERT_TRUE(server.send(link_frames::encode(link_frames::MsgSwitchScreen{c.screen})));
        // The message reaches the window in the refused cases as well. Waiting for it makes an
        // empty list of screen changes mean a refusal and not a check made too early.
        ASSERT_TRUE(waitUntil([&] { return !pump_.seen.empty(); })) << c.name;
        EXPECT_EQ(pump_.seen, std::vector<int>{link_client::WM_SWITCHSCREEN}) << c.name;
        EXPECT_EQ(window_.screenChanges, c.shown ? std::vector<int>{c.screen} : std::vector<int>{}) << c.name;
    }
    pump_.seen.clear();
    ASSERT_TRUE(server.send(link_frames::testing::words({0xCBCB, 5, 5})));
    // Nothing can be waited for when a frame is ignored, so a good block follows it. After that
    // block has landed, the pending events are run once more to bring out a late message.
    ASSERT_TRUE(server.send(registerBlock(0, 3, {3})));
    ASSERT_TRUE(waitUntil([&] { return words_->read(0, 3) == 3; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(std::ranges::count(pump_.seen, link_client::WM_SWITCHSCREEN), 0) << "a wrong check is no screen change";
}

// A write the server gave up names its register in a recent event, in the interface language,
// and says whether it did not reach the PLC or may not have run.
TEST_F(BlocksFromTheLink, AWriteTheServerGaveUpIsARecentEventNamingItsRegister)
{
    struct Case {
        const char *name;
        link_frames::MsgWriteGivenUp given;
        bool chinese;
        const char *event;
    };
    using link_frames::MsgWriteGivenUp;
    // The second and third values are the area and address that the event names. The fourth does
    // not appear in the text, as the case with 3 shows.
    const Case cases[] = {
        {"a word write of unknown outcome", {0, 0, 300, 1, MsgWriteGivenUp::Unknown}, false,
         "The write of word area 0 address 300 got no answer from the PLC and may not have run: the PLC's value is "
         "shown!"},
        {"a bit write of link 2 not carried out", {1, 9, 65535, 1, MsgWriteGivenUp::NotCarriedOut}, false,
         "The write of bit area 9 bit 65535 did not reach the PLC: the PLC's value is shown!"},
        {"in Chinese", {0, 2, 40, 3, MsgWriteGivenUp::NotCarriedOut}, true, "字区 2 地址 40 的写入未到达 PLC，显示 PLC 中的值！"},
        {"in Chinese, unknown", {0, 15, 7, 1, MsgWriteGivenUp::Unknown}, true,
         "字区 15 地址 7 的写入 PLC 未应答，可能未执行，显示 PLC 中的值！"},
    };
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    for (const Case &c : cases) {
        // The language changes while the connection stays open, so the event has to be worded when
        // the notice arrives and not when the link was made.
        window_.chinese = c.chinese;
        const auto before = events_.all().size();
        ASSERT_TRUE(server.send(link_frames::encode(c.given))) << c.name;
        // Waits for one more event than before. Unlike a repeated bounds fault, every write given
        // up here brings an event of its own on the same connection.
        ASSERT_TRUE(waitUntil([&] { return events_.all().size() > before; })) << c.name;
        EXPECT_EQ(events_.all().back(), QString::fromUtf8(c.event)) << c.name;
    }
}

TEST_F(BlocksFromTheLink, APortThatFailedToOpenIsShownInTheInterfaceLanguage)
{
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    ASSERT_TRUE(server.send(link_frames::encode(link_frames::MsgPortOpenFailed{2})));
    // The message must be there before it is read by index in the lines below.
    ASSERT_TRUE(waitUntil([&] { return window_.messages.size() == 1; }));
    EXPECT_EQ(window_.messages[0].caption, QStringLiteral("Open the serial port (2 )fail"));
    EXPECT_TRUE(window_.messages[0].text.startsWith(QStringLiteral("Serial number has been occupied, or other errors!\n")));
    EXPECT_EQ(window_.messages[0].icon, link_client::Notice::Information);
    // The second failure comes over the same connection after the language changed, and the
    // message already shown keeps its place as the first in the list.
    window_.chinese = true;
    ASSERT_TRUE(server.send(link_frames::encode(link_frames::MsgPortOpenFailed{3})));
    ASSERT_TRUE(waitUntil([&] { return window_.messages.size() == 2; }));
    EXPECT_EQ(window_.messages[1].caption, QStringLiteral("打开串口( 3 )失败"));
    EXPECT_EQ(window_.messages[1].text,
              QStringLiteral("当前串口号已经被占用，或其它错误 ！\n请选择其它串口，或检查串口设置是否正确。"));
}

} // namespace
