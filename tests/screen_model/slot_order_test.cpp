// Which slot each element takes, and what happens where the slots or a region run out.
#include "tests/screen_model/kind_case.h"

#include "screen_model/element_kinds.h"

#include <gtest/gtest.h>

#include <map>

namespace screen_model_test {
namespace {

using namespace screen_model;
namespace pb = project_builder;

// Ordinary elements are sentinels marked with their record index, list elements state texts
// with it in Address: then every slot tells which record it holds.
pb::Element ordinary(int index)
{
    // The index ends up in Address, from where slotsOf reads it back.
    return Sentinel(static_cast<uint16_t>(index));
}

// The default single item gives every list element one recognisable text, so a test can also see
// which region of the text table was written.
pb::Element list(int index, std::vector<pb::ListItem> items = {{.text1 = "t"}})
{
    return pb::StateTextElement{.address = static_cast<uint16_t>(index), .items = std::move(items)};
}

// Slot -> record index, for every slot that holds an element.
std::map<int, int> slotsOf(const ScreenModel &model)
{
    // Slots of other kinds are left out of the map. Comparing whole maps therefore also catches an
    // element that landed in a slot where none was expected.
    std::map<int, int> bySlot;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const auto s = static_cast<size_t>(slot);
        // These are the two kinds that ordinary() and list() leave in the table. A helper
        // producing another kind would have to be added here, or its slots would go unseen.
        if (model.ElementTable.Kind[s] == ekSound || model.ElementTable.Kind[s] == ekDText)
            bySlot[slot] = model.ElementTable.Address[s];
    }
    return bySlot;
}

TEST(SlotOrder, OrdinaryAndListElementsInRecordOrder)
{
    struct Case {
        const char *name;
        std::vector<bool> isList;            // per record, in order
        std::map<int, int> bySlot;            // slot -> record index
    };
    // Expands runs into one flag per record: {{3, true}, {140, false}} becomes 143 flags, the
    // first three true.
    auto make = [](std::initializer_list<std::pair<int, bool>> runs) {
        std::vector<bool> kinds;
        for (const auto &[count, isList] : runs)
            kinds.insert(kinds.end(), static_cast<size_t>(count), isList);
        return kinds;
    };
    // Records 0 to 2 are lists and take 135 to 137. The ordinary records 3 to 137 then fill slots
    // 0 to 134, so slot i holds record 3 + i.
    std::map<int, int> listFirst{{135, 0}, {136, 1}, {137, 2}};
    for (int i = 0; i < 135; ++i)
        listFirst[i] = 3 + i;
    // The lower range is full now, so the last five ordinary records go on behind the lists. Slot
    // and record number agree because 3 + 135 = 138 records came before.
    for (int i = 0; i < 5; ++i)
        listFirst[138 + i] = 138 + i;
    // Slot equals record index throughout: after 135 ordinary elements the list, the ordinary and
    // the second list element take 135, 136 and 137 in turn. With separate upper counters two of
    // them would collide.
    std::map<int, int> listAfter135;
    for (int i = 0; i < 135; ++i)
        listAfter135[i] = i;
    listAfter135[135] = 135;
    listAfter135[136] = 136;
    listAfter135[137] = 137;
    // Lists move only the upper counter, so records 10 to 12 still start at slot 0.
    std::map<int, int> tenLists;
    for (int i = 0; i < 10; ++i)
        tenLists[135 + i] = i;
    for (int i = 0; i < 3; ++i)
        tenLists[i] = 10 + i;

    const Case cases[] = {
        {"140 ordinary after 3 list elements: list 135-137, ordinary 0-134 then 138-142",
         make({{3, true}, {140, false}}), listFirst},
        {"past 135 ordinary, list and ordinary share the upper counter",
         make({{135, false}, {1, true}, {1, false}, {1, true}}), listAfter135},
        {"3 ordinary after 10 list elements: list 135-144, ordinary 0-2", make({{10, true}, {3, false}}), tenLists},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<pb::Element> elements;
        for (size_t i = 0; i < c.isList.size(); ++i)
            elements.push_back(c.isList[i] ? list(static_cast<int>(i)) : ordinary(static_cast<int>(i)));
        const Decoded d = DecodeElements(std::move(elements));
        // The assertion must come before the model is used. It leaves the whole test, so later
        // cases do not run after a failed decode.
        ASSERT_TRUE(d.result.has_value());
        EXPECT_EQ(slotsOf(*d.model), c.bySlot);
    }
}

TEST(SlotOrder, SixteenthListElementGetsASmallRegion)
{
    std::vector<pb::Element> elements;
    // Fifteen lists use up slots 135 to 149, so the next one gets slot 150, the first with a small
    // region.
    for (int i = 0; i < 15; ++i)
        elements.push_back(list(i));
    std::vector<pb::ListItem> items;
    // Five more items than a small region holds in one language, each with its own number, so a
    // shifted or wrapped item can be told from the right one.
    for (int i = 1; i <= 25; ++i)
        items.push_back({.text1 = "a" + std::to_string(i), .text2 = "b" + std::to_string(i)});
    elements.push_back(list(15, items));
    elements.push_back(list(16));
    const Decoded d = DecodeElements(std::move(elements));
    ASSERT_TRUE(d.result.has_value());
    ASSERT_EQ(d.model->ElementTable.Address[150], 15);
    const TextTable &texts = d.model->TextTable;
    // Slot 150 owns entries 3011..3050: 20 items per language, the other 5 are dropped.
    for (int i = 1; i <= 20; ++i) {
        // The first language fills 3011 to 3030 and the second 3031 to 3050. Item 20, for
        // instance, is at 3030 and 3050.
        EXPECT_EQ(texts[3010 + i].view(), "a" + std::to_string(i) + "0001");
        EXPECT_EQ(texts[3030 + i].view(), "b" + std::to_string(i) + "0001");
    }
    EXPECT_EQ(texts[3051].view(), "t0001") << "slot 151's region begins right after";
    // The second language of slot 151 starts 20 entries after the first. The item has no second
    // text, so only its 0001 suffix is there.
    EXPECT_EQ(texts[3071].view(), "0001");
    // A second-language item 22 written past its region would land here, at 3030 + 22. Item 21
    // would go unnoticed, as slot 151 writes entry 3051 afterwards.
    EXPECT_TRUE(texts[3052].empty());
    for (int entry = 3001; entry <= 3010; ++entry)
        EXPECT_TRUE(texts[entry].empty()) << entry;
}

TEST(SlotOrder, ElementsBeyondTheLastSlotAreReadAndNotKept)
{
    // 125 list elements need slots 135..259: the upper counter must not wrap round onto the
    // ordinary elements in 0..4.
    std::vector<pb::Element> elements;
    for (int i = 0; i < 5; ++i)
        elements.push_back(ordinary(i));
    // Numbers from 1000 on keep the lists apart from the ordinary indexes 0 to 6.
    for (int i = 0; i < 125; ++i)
        elements.push_back(list(1000 + i));
    // Two ordinary elements after the overflow: they must still get slots 5 and 6, which needs
    // both an untouched lower counter and the right place in the data.
    elements.push_back(ordinary(5));
    elements.push_back(ordinary(6));
    const Decoded d = DecodeElements(std::move(elements));
    ASSERT_TRUE(d.result.has_value());
    // 5 + 125 + 2 elements: those without a slot count as read too.
    EXPECT_EQ(d.result->elementsRead, 132);
    EXPECT_EQ(d.result->DecodeCursor, d.image.size());

    std::map<int, int> expected;
    for (int i = 0; i < 7; ++i)
        expected[i] = i;
    // Slots 135 to 255 take 121 lists. The last four, 1121 to 1124, find no slot.
    for (int i = 0; i < 121; ++i)
        expected[135 + i] = 1000 + i;
    EXPECT_EQ(slotsOf(*d.model), expected);

    // Slots 135..254 each keep their item in both languages; slot 255 has no region.
    int filled = 0;
    for (int entry = 0; entry < kTextEntryCount; ++entry)
        filled += d.model->TextTable[entry].empty() ? 0 : 1;
    // One item gives one entry in each language, for the 120 slots from 135 to 254. Slot 255 keeps
    // its element but adds no text.
    EXPECT_EQ(filled, 2 * 120);
    // A small region is 40 entries, so slot 254 starts at 3011 + 40 * (254 - 150) = 7171.
    EXPECT_EQ(d.model->TextTable[7171].view(), "t0001") << "slot 254";
    EXPECT_EQ(d.model->TextTable[7191].view(), "0001") << "slot 254";
}

TEST(SlotOrder, TableKindAboveSlot149IsNotKept)
{
    std::vector<pb::Element> elements;
    for (int i = 0; i < 15; ++i)
        elements.push_back(list(i));
    pb::RecordTableElement table{.bufferNumber = 4, .columnZeroFlag = 1};
    // Captions that would show up in the text table if the table were decoded into a region.
    table.columnZero.captions = {"c", "d", {}};
    elements.push_back(table);
    elements.push_back(list(16));
    // The first ordinary element, so it belongs in slot 0. It only decodes correctly if the table
    // before it was consumed to its last byte.
    elements.push_back(Sentinel());
    const Decoded d = DecodeElements(std::move(elements));
    ASSERT_TRUE(d.result.has_value());
    EXPECT_EQ(d.model->ElementTable.Kind[150], ekNone);
    EXPECT_EQ(d.model->ElementTable.Address[151], 16) << "the table still used up its slot";
    EXPECT_TRUE(IsSentinel(*d.model, 0)) << "and was read to its end";
    // Starts above the entries that the fifteen lists fill. The two exceptions are slot 151's item
    // in both languages.
    for (int entry = 3001; entry < kTextEntryCount; ++entry) {
        if (entry != 3051 && entry != 3071) {
            EXPECT_TRUE(d.model->TextTable[entry].empty()) << entry;
        }
    }
    EXPECT_EQ(d.model->TextTable[3051].view(), "t0001");
    EXPECT_EQ(d.model->TextTable[3071].view(), "0001");
}

TEST(SlotOrder, CountersAreLeftWhereTheDecodeEnded)
{
    const Decoded d = DecodeElements({ordinary(0), list(1), ordinary(2), list(3), ordinary(4)});
    ASSERT_TRUE(d.result.has_value());
    // Each counter stands on the next free slot: three ordinary elements took 0 to 2, two lists
    // took 135 and 136.
    EXPECT_EQ(d.model->CurrentSlot, 3);
    EXPECT_EQ(d.model->ListSlot, 137);
}

} // namespace
} // namespace screen_model_test
