/*
 * Checks how a polling scheme is tidied before a link reads it. An entry holds its kind (word or
 * bit), area, first address and count. Table-driven tests cover the single steps, merging,
 * removing and splitting, and the last tests run the whole cleaning of each link with its log.
 * Removal and merging can reorder a list, and the expected order counts.
 */
#include "comm_server/link_pollers/scheme_cleaning.h"

#include <gtest/gtest.h>

namespace {

using namespace merlo;

constexpr uint8_t W = 0;   // word block
constexpr uint8_t B = 1;   // bit block

// Joins a list into one string, so a comparison covers order and length too and a failure prints
// both schemes.
std::string text(const SchemeEntries &entries)
{
    return schemeLogLines(entries).join(QStringLiteral(" | ")).toStdString();
}

// Blocks of one kind and area merge when the span from the lower start to the higher end fits the
// limit, gap included. 100+10 and 120+5 span 25 of 30 words; an end at 136 makes 36.
TEST(SchemeMerge, NeighbouringBlocksMergeWithinTheBlockLimit)
{
    struct Case {
        const char *name;
        int protocol;
        SchemeEntries in;
        SchemeEntries out;
    };
    const Case cases[] = {
        {"words 100+10 and 120+5 span 25", 1, {{W, 0, 100, 10}, {W, 0, 120, 5}}, {{W, 0, 100, 25}}},
        {"words ending at 136 pass the 30 of 100", 1, {{W, 0, 100, 10}, {W, 0, 131, 5}}, {{W, 0, 100, 10}, {W, 0, 131, 5}}},
        {"bits ending at 200 pass the 192 of 0", 1, {{B, 0, 0, 100}, {B, 0, 150, 50}}, {{B, 0, 0, 100}, {B, 0, 150, 50}}},
        {"bits 0+100 and 120+50 span 170", 1, {{B, 0, 0, 100}, {B, 0, 120, 50}}, {{B, 0, 0, 170}}},
        {"protocol 19 reaches 20 words only", 19, {{W, 0, 0, 5}, {W, 0, 16, 5}}, {{W, 0, 0, 5}, {W, 0, 16, 5}}},
        {"protocol 19 within 20 words", 19, {{W, 0, 0, 5}, {W, 0, 15, 5}}, {{W, 0, 0, 20}}},
        {"a later block before the first is taken in", 1, {{W, 0, 120, 5}, {W, 0, 100, 10}}, {{W, 0, 100, 25}}},
        {"a block inside another goes", 1, {{W, 0, 100, 20}, {W, 0, 105, 3}}, {{W, 0, 100, 20}}},
        {"other areas never merge", 1, {{W, 0, 100, 10}, {W, 2, 105, 5}}, {{W, 0, 100, 10}, {W, 2, 105, 5}}},
        {"words and bits never merge", 1, {{W, 0, 100, 10}, {B, 0, 105, 5}}, {{W, 0, 100, 10}, {B, 0, 105, 5}}},
        {"the moved entry merges in the next pass", 1, {{W, 0, 0, 5}, {W, 0, 10, 5}, {W, 0, 20, 5}}, {{W, 0, 0, 25}}},
        {"a lone block stays as it is", 1, {{W, 3, 7, 2}}, {{W, 3, 7, 2}}},
    };
    for (const Case &c : cases) {
        SchemeEntries entries = c.in;
        // The last argument is the number of passes; blocks at 0, 10 and 20 need more than one.
        mergeEntries(entries, c.protocol, 4);
        EXPECT_EQ(text(entries), text(c.out)) << c.name;
    }
}

// The block at 10 joins the one at 0, and the last entry moves into the freed place. It is not
// tried again in that pass, though a span of 25 would fit.
TEST(SchemeMerge, OnePassLeavesTheMovedEntryForTheNext)
{
    SchemeEntries entries{{W, 0, 0, 5}, {W, 0, 10, 5}, {W, 0, 20, 5}};
    mergeEntries(entries, 1, 1);
    EXPECT_EQ(text(entries), "0 0 0 15 | 0 0 20 5");
}

// Removal puts the last entry in the freed place. In the second case {W, 1, 9, 1} lands at the
// front and must go as well, so that place has to be tested again before moving on.
TEST(SchemeCleaning, EntriesThatReachNoPlcAreRemoved)
{
    struct Case {
        const char *name;
        int protocol;
        SchemeEntries in;
        SchemeEntries out;
    };
    const Case cases[] = {
        {"word area 1 is the server's own", 1, {{W, 1, 0, 4}}, {}},
        {"an entry moved into a removed place is tested again", 1,
         {{W, 1, 0, 4}, {W, 0, 50, 2}, {W, 1, 9, 1}}, {{W, 0, 50, 2}}},
        {"bit area 5 is unread by protocol 1", 1, {{B, 5, 0, 8}, {B, 0, 0, 8}}, {{B, 0, 0, 8}}},
        {"bit area 0 is unread by the free protocol", 8, {{B, 0, 0, 8}, {B, 1, 0, 8}}, {{B, 1, 0, 8}}},
        {"word areas 4..7 have no read code", 1, {{W, 4, 0, 8}, {W, 7, 0, 8}, {W, 3, 0, 8}}, {{W, 3, 0, 8}}},
        {"bit areas 6 and 7 have no read code", 23, {{B, 6, 0, 8}, {B, 7, 0, 8}}, {}},
        {"bit area 4 is unread by protocol 17", 17, {{B, 4, 0, 8}, {B, 3, 0, 8}}, {{B, 3, 0, 8}}},
        {"protocols past 22 read bit area 4", 24, {{B, 4, 0, 8}}, {{B, 4, 0, 8}}},
    };
    for (const Case &c : cases) {
        SchemeEntries entries = c.in;
        removeUnreadEntries(entries, c.protocol);
        EXPECT_EQ(text(entries), text(c.out)) << c.name;
    }
}

// Each piece starts where the one before ended: 1000, 1030, 1060. Exactly the limit leaves no
// empty tail, and a count of 0 is kept.
TEST(SchemeCleaning, BlocksPastTheLimitAreSplit)
{
    struct Case {
        const char *name;
        int protocol;
        SchemeEntries in;
        SchemeEntries out;
    };
    const Case cases[] = {
        {"70 words in 30s", 1, {{W, 2, 1000, 70}}, {{W, 2, 1000, 30}, {W, 2, 1030, 30}, {W, 2, 1060, 10}}},
        {"200 bits in 192s", 1, {{B, 1, 0, 200}}, {{B, 1, 0, 192}, {B, 1, 192, 8}}},
        {"protocol 19 words in 20s", 19, {{W, 0, 0, 25}}, {{W, 0, 0, 20}, {W, 0, 20, 5}}},
        {"exactly the limit stays whole", 1, {{W, 0, 5, 30}}, {{W, 0, 5, 30}}},
        {"an empty block stays", 1, {{W, 0, 5, 0}}, {{W, 0, 5, 0}}},
    };
    for (const Case &c : cases) {
        SchemeEntries entries = c.in;
        splitLongEntries(entries, c.protocol);
        EXPECT_EQ(text(entries), text(c.out)) << c.name;
    }
}

TEST(SchemeCleaning, Link1SchemeIsLoggedAfterCleaning)
{
    const CleanedScheme cleaned = cleanLink1Scheme({{W, 1, 0, 4}, {W, 0, 100, 10}, {W, 0, 120, 5}, {B, 0, 8, 70}},
                                                   Link1SchemeInput{.protocol = 1, .extendedId = false, .alarm = std::nullopt});
    // The removed first entry's place went to the last one.
    EXPECT_EQ(text(cleaned.entries), "1 0 8 70 | 0 0 100 25");
    EXPECT_EQ(cleaned.log, (QStringList{"", "Link1.Scheme", "1 0 8 70", "0 0 100 25"}));
}

// Without extended IDs these word blocks would merge into 25. Alarm bits 12 to 14 lie inside the
// block 10 to 14, yet keep their own entry at the end.
TEST(SchemeCleaning, ExtendedIdModeAndAlarmBitsAreNotMerged)
{
    const SchemeEntries scheme{{W, 0, 100, 10}, {W, 0, 120, 5}, {B, 0, 10, 5}};
    const CleanedScheme extended = cleanLink1Scheme(scheme, Link1SchemeInput{.protocol = 1, .extendedId = true, .alarm = std::nullopt});
    EXPECT_EQ(text(extended.entries), "0 0 100 10 | 0 0 120 5 | 1 0 10 5");

    const CleanedScheme alarmed = cleanLink1Scheme({{B, 0, 10, 5}}, Link1SchemeInput{.protocol = 1, .extendedId = false, .alarm = AlarmBits{12, 3}});
    EXPECT_EQ(text(alarmed.entries), "1 0 10 5 | 1 0 12 3");
}

TEST(SchemeCleaning, Link2LogsWhatCameAndWhatIsPolled)
{
    // The log gives the entries as they came, removed one included, then a dashed line and the
    // cleaned list.
    const CleanedScheme cleaned = cleanLink2Scheme({{W, 1, 0, 4}, {W, 0, 100, 10}, {W, 0, 120, 5}}, 1);
    EXPECT_EQ(text(cleaned.entries), "0 0 100 25");
    EXPECT_EQ(cleaned.log, (QStringList{"", "Link2.Scheme", "0 1 0 4", "0 0 100 10", "0 0 120 5", "--------", "0 0 100 25"}));
}

} // namespace
