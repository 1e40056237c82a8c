// The text keyboard's rules: key sequences on an element's entry and the words they leave in the
// word image, the pinyin letters and candidate pages, the page cycle and its words.
#include "keyboard_steps.h"

#include "platform/code_page.h"
#include "screen_model/element_kinds.h"
#include "screen_model/element_table.h"
#include "screen_runtime/text_keyboard/element_entry.h"
#include "screen_runtime/text_keyboard/input_method.h"
#include "shell/registers/register_images.h"

#include <memory>
#include <vector>

namespace {

using namespace screen_model;
using text_keyboard::Keyboard;

constexpr int kSlot = 12;
constexpr int kArea = 2;

std::string gbk(const char *utf8) { return platform::toCodePage(QString::fromUtf8(utf8)); }

// A lookup that knows one syllable and records what it was asked.
struct FakeLookup {
    std::vector<std::string> asked;
    std::string answer = gbk("中种重众终钟忠衷肿仲");   // 20 bytes, two candidate pages
    text_keyboard::PinyinLookup function()
    {
        return [this](std::string_view letters) {
            asked.emplace_back(letters);
            return text_keyboard::SplitCharacters(answer);
        };
    }
};

// A table with one string or letter-mask element in kSlot, on area kArea.
std::unique_ptr<ElementTable> oneElement(uint8_t kind, uint8_t format, uint16_t address)
{
    auto table = std::make_unique<ElementTable>();
    table->Kind[kSlot] = kind;
    table->AreaFormat[kSlot] = format;
    table->Address[kSlot] = address;
    table->Flags[kSlot] = kArea << 2;
    return table;
}

struct ElementCase {
    const char *name;
    uint8_t kind;
    uint8_t format;                       // string length, or 0/1 words of a letter mask
    uint16_t address;
    std::vector<uint16_t> before;         // words from the address before the entry
    const char *monogramLetters;          // Text1 of a letter mask
    const char *steps;
    std::vector<uint16_t> after;          // words from the address after OK
};

TEST(TextKeyboardOnElements, KeySequencesLeaveTheseWords)
{
    const std::string zhong = gbk("中");
    const auto word = [](std::string_view two) {
        return static_cast<uint16_t>(static_cast<uint8_t>(two[0]) | static_cast<uint8_t>(two[1]) << 8);
    };
    const ElementCase cases[] = {
        {"the first key replaces the old text", ekChText, 8, 10, {0x6261, 0x6463}, "", "t:xy",
         {0x7978, 0, 0, 0}},
        {"a ninth key on a string of 8 is ignored", ekChText, 8, 10, {}, "", "t:123456789",
         {0x3231, 0x3433, 0x3635, 0x3837, 0}},
        {"an odd length writes its last byte alone and clears the rest", ekChText, 3, 10, {0x6261, 0x6463}, "",
         "t:xyz", {0x7978, 0x007A}},
        {"space, upper case and symbols", ekChText, 6, 10, {}, "", "t:a sp next t:B next t:&√",
         {0x2061, 0x2642, 0xCCA1}},
        {"delete takes the character before the caret", ekChText, 6, 10, {}, "", "t:abc caret1 del",
         {0x6362, 0, 0}},
        {"delete at the start of the entry deletes nothing", ekChText, 6, 10, {}, "", "t:ab caret0 del",
         {0x6261, 0, 0}},
        {"clear, then new keys", ekChText, 4, 10, {}, "", "t:ab clr t:c", {0x0063, 0}},
        {"no key keeps the stored text", ekChText, 4, 10, {0x6261, 0x0063}, "", "", {0x6261, 0x0063}},
        {"a candidate counts two bytes and one that does not fit is refused", ekChText, 3, 10, {}, "",
         "next next next t:zhong c1 t:zhong c2 next t:1", {word(zhong), 0x0031}},
        {"a stored double-byte text is never cut inside a character", ekChText, 3, 10,
         {word(zhong), word(zhong)}, "", "", {word(zhong), 0}},
        {"letters A, C and d set mask bits 0, 2 and 3", ekMonogram, 0, 20, {}, "", "=ACd", {0x000D, 0}},
        {"a one-word mask leaves the next register alone", ekMonogram, 0, 20, {0, 0x5555}, "", "=Z",
         {0x0000, 0x5555}},
        {"a two-word mask writes the high letters to the next register", ekMonogram, 1, 20, {0, 0x5555}, "",
         "=AZ", {0x0001, 0x0200}},
        {"a mask opens with the letters it shows and the first key replaces them", ekMonogram, 0, 20, {}, "BD",
         "t:E", {0x0010}},
        {"a mask confirmed unchanged keeps its letters", ekMonogram, 0, 20, {}, "BD", "", {0x000A}},
    };
    for (const ElementCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto words = std::make_unique<registers::WordImage>();
        auto table = oneElement(c.kind, c.format, c.address);
        table->Text1[kSlot].assign(c.monogramLetters);
        for (size_t i = 0; i < c.before.size(); ++i)
            words->write(kArea, c.address + static_cast<int>(i), c.before[i]);

        const auto entry = text_keyboard::EntryOf(*table, kSlot, *words);
        ASSERT_TRUE(entry);
        FakeLookup lookup;
        Keyboard keyboard(lookup.function());
        keyboard.startElement(entry->text, entry->maxLength, entry->page);
        keyboard_steps::run(keyboard, c.steps);
        ASSERT_TRUE(text_keyboard::StoreEntry(*words, *table, kSlot, keyboard.entry()));
        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(words->read(kArea, c.address + static_cast<int>(i)), c.after[i]) << "word " << i;
    }
}

TEST(TextKeyboardOnElements, OpensOnThePageAndWithTheLimitOfItsKind)
{
    auto words = std::make_unique<registers::WordImage>();
    auto table = std::make_unique<ElementTable>();
    table->Kind[kSlot] = ekChText;
    table->AreaFormat[kSlot] = 9;
    auto entry = text_keyboard::EntryOf(*table, kSlot, *words);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->page, text_keyboard::kLowerCase);
    EXPECT_EQ(entry->maxLength, 9);
    EXPECT_FALSE(entry->lettersOnly);

    table->Kind[kSlot] = ekMonogram;
    table->AreaFormat[kSlot] = 1;
    entry = text_keyboard::EntryOf(*table, kSlot, *words);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->page, text_keyboard::kUpperCase);
    EXPECT_EQ(entry->maxLength, 32);
    EXPECT_TRUE(entry->lettersOnly);

    table->Kind[kSlot] = ekRegister;
    EXPECT_FALSE(text_keyboard::EntryOf(*table, kSlot, *words)) << "a numeric element is not the keyboard's";
    EXPECT_FALSE(text_keyboard::StoreEntry(*words, *table, kSlot, QStringLiteral("1")));
    EXPECT_FALSE(text_keyboard::EntryOf(*table, 256, *words)) << "a slot past the table";
    EXPECT_FALSE(text_keyboard::EntryOf(*table, -1, *words));
}

TEST(TextKeyboardOnElements, AnAreaPastTheImageWritesNothing)
{
    auto words = std::make_unique<registers::WordImage>();
    auto table = std::make_unique<ElementTable>();
    table->Kind[kSlot] = ekChText;
    table->AreaFormat[kSlot] = 4;
    table->Flags[kSlot] = 40 << 2;   // area 40 does not exist
    const auto entry = text_keyboard::EntryOf(*table, kSlot, *words);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->text, QString());
    EXPECT_FALSE(text_keyboard::StoreEntry(*words, *table, kSlot, QStringLiteral("ab")))
        << "nothing is stored, and the caller is told so";
}

struct FieldEndCase {
    const char *name;
    uint8_t kind;
    uint8_t format;
    uint16_t address;
    bool stored;
};

// Forty letters at D65090 kept 22 and the keyboard closed as if it had stored them: a field that
// runs past the end of its area (address 65100) is refused whole, its registers left as they were.
TEST(TextKeyboardOnElements, AFieldPastTheEndOfItsAreaIsRefusedWhole)
{
    const FieldEndCase cases[] = {
        {"string of 40 at 65090 needs 20 words to 65109", ekChText, 40, 65090, false},
        {"string of 22 at 65090 ends at 65100", ekChText, 22, 65090, true},
        {"string of 23 at 65090 needs 65101", ekChText, 23, 65090, false},
        {"string of 6 at the last register, once cut to its first word", ekChText, 6, 65100, false},
        {"32-letter mask at 65100 needs 65101", ekMonogram, 1, 65100, false},
        {"16-letter mask at 65100", ekMonogram, 0, 65100, true},
    };
    for (const FieldEndCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto words = std::make_unique<registers::WordImage>();
        auto table = oneElement(c.kind, c.format, c.address);
        for (int w = 65080; w <= 65100; ++w)
            words->write(kArea, w, 0x5A5A);
        const QString letters(c.kind == ekMonogram ? 3 : c.format, QLatin1Char('A'));
        EXPECT_EQ(text_keyboard::StoreEntry(*words, *table, kSlot, letters), c.stored);
        const auto field = text_keyboard::FieldOf(*table, kSlot);
        ASSERT_TRUE(field);
        EXPECT_EQ(field->first, c.address);
        EXPECT_EQ(text_keyboard::FieldInside(*words, *field), c.stored);
        const uint16_t first = words->read(kArea, c.address);
        EXPECT_EQ(first == 0x5A5A, !c.stored) << "refused leaves the registers, stored writes them";
    }
}

struct PinyinCase {
    const char *name;
    const char *steps;
    std::string answer;
    const char *letters;          // the pinyin buffer afterwards
    int candidatePage;
    int candidatesShown;          // of buttons 1..8
    const char *lastAsked;        // what the library was last asked; "" for nothing
};

TEST(TextKeyboardPinyin, LettersAndCandidatePages)
{
    std::string forty = gbk("一二三四五六七八九十百千万亿上下左右前后");   // 40 bytes
    std::string thirtyTwo = forty.substr(0, 32);
    const std::string standard = gbk("中种重众终钟忠衷肿仲");
    const PinyinCase cases[] = {
        {"five letters look up the syllable with five spaces after it", "t:zhong", standard, "zhong", 0, 8,
         "zhong     "},
        {"a seventh letter starts a new buffer with that letter", "t:zhongga", standard, "a", 0, 8, "a     "},
        {"the arrow reaches the page of the last candidate of 40 bytes", "t:yi more more more", forty, "", 2, 4,
         "yi     "},
        {"whole pages of candidates never turn to an empty one", "t:yi more more more", thirtyTwo, "", 1, 8,
         "yi     "},
        {"the left arrow stops at the first page", "t:yi more prev prev", forty, "", 0, 8, "yi     "},
        {"delete drops the last letter and looks the rest up", "t:zhon del", standard, "zho", 0, 8, "zho     "},
        {"deleting the only letter asks nothing more", "t:z del", standard, "", 0, 8, "z     "},
        {"a candidate string ending inside a character shows what is whole", "t:a", gbk("中").append("\xB0"),
         "a", 0, 1, "a     "},
        {"a candidate empties the letters", "t:zhong c1", standard, "", 0, 8, "zhong     "},
        {"an unknown syllable shows no candidates", "t:q", "", "q", 0, 0, "q     "},
    };
    for (const PinyinCase &c : cases) {
        SCOPED_TRACE(c.name);
        FakeLookup lookup;
        lookup.answer = c.answer;
        Keyboard keyboard(lookup.function());
        keyboard.startElement(QString(), 20, text_keyboard::kPinyin);
        keyboard_steps::run(keyboard, c.steps);
        EXPECT_EQ(keyboard.pinyin(), c.letters);
        EXPECT_EQ(keyboard.candidatePage(), c.candidatePage);
        int shown = 0;
        for (int n = 1; n <= text_keyboard::kCandidateKeys; ++n)
            shown += keyboard.candidateCaption(n).isEmpty() ? 0 : 1;
        EXPECT_EQ(shown, c.candidatesShown);
        EXPECT_EQ(lookup.asked.empty() ? std::string() : lookup.asked.back(), c.lastAsked);
    }
}

TEST(TextKeyboardPinyin, CaptionFollowsTheLettersAndCandidatesFillTheButtonsInOrder)
{
    FakeLookup lookup;
    Keyboard keyboard(lookup.function());
    keyboard.startElement(QString(), 20, text_keyboard::kPinyin);
    keyboard_steps::run(keyboard, "t:zhong");
    EXPECT_EQ(keyboard.caption(true), QStringLiteral("请输入:    [拼音]    >zhong"));
    EXPECT_EQ(keyboard.caption(false), QStringLiteral("Please Enter: [Pinyin] >zhong"));
    EXPECT_EQ(keyboard.shownCaption(1), QStringLiteral("中"));
    EXPECT_EQ(keyboard.shownCaption(8), QStringLiteral("衷"));
    keyboard_steps::run(keyboard, "more");
    EXPECT_EQ(keyboard.shownCaption(1), QStringLiteral("肿"));
    EXPECT_EQ(keyboard.shownCaption(2), QStringLiteral("仲"));
    EXPECT_EQ(keyboard.shownCaption(3), QString());
    EXPECT_EQ(keyboard.caption(false), QStringLiteral("Please enter: [Pinyin]")) << "the arrow emptied the letters";
    keyboard_steps::run(keyboard, "c2");
    EXPECT_EQ(keyboard.entry(), QStringLiteral("仲"));
}

TEST(TextKeyboardPages, NextCyclesThePagesAndSpeaksTheirNames)
{
    FakeLookup lookup;
    Keyboard keyboard(lookup.function());
    keyboard.startElement(QString(), 20, text_keyboard::kLowerCase);
    const QStringList spoken = keyboard_steps::run(keyboard, "next next next t:ab next");
    EXPECT_EQ(spoken, (QStringList{"大写", "符号", "拼音", "a", "b", "小写"}));
    EXPECT_EQ(keyboard.page(), text_keyboard::kLowerCase);
    EXPECT_EQ(keyboard.pinyin(), "") << "a new page empties the letters";
    EXPECT_EQ(keyboard.caption(true), QStringLiteral("请输入:    [小写]"));
    EXPECT_EQ(keyboard.entry(), QString()) << "pinyin letters are not typed into the entry";
}

TEST(TextKeyboardPages, KeysSpeakTheirWords)
{
    FakeLookup lookup;
    Keyboard keyboard(lookup.function());
    keyboard.startElement(QString(), 20, text_keyboard::kLowerCase);
    const QStringList spoken = keyboard_steps::run(keyboard, "t:k.- sp del clr");
    EXPECT_EQ(spoken, (QStringList{"k", "点", "负", "空格", "删除", "清空"}));
}

TEST(TextKeyboardFreeText, KeepsThePageAndCutsATextPastItsLimit)
{
    FakeLookup lookup;
    Keyboard keyboard(lookup.function());
    keyboard.startElement(QString(), 20, text_keyboard::kSymbols);
    keyboard_steps::run(keyboard, "t:!");
    keyboard.startFreeText(QString(120, QLatin1Char('h')));
    EXPECT_EQ(keyboard.page(), text_keyboard::kSymbols);
    EXPECT_EQ(keyboard.entry().size(), 100);
    EXPECT_EQ(keyboard.caret(), 100);
    keyboard_steps::run(keyboard, "t:!");
    EXPECT_EQ(keyboard.entry().size(), 100) << "a full entry is not extended";
    keyboard.editEntry(QString(99, QLatin1Char('h')) + QStringLiteral("中"), 5);
    EXPECT_EQ(keyboard.entry(), QString(99, QLatin1Char('h'))) << "the operator's typing is cut on a whole character";
    EXPECT_EQ(keyboard.caret(), 99);
}

TEST(TextKeyboardInputMethods, ChoiceAndMessage)
{
    const QStringList installed{"Pinyin", "Wubi"};
    EXPECT_EQ(text_keyboard::ChooseInputMethod("Wubi", installed), text_keyboard::InputMethodChoice::Installed);
    EXPECT_EQ(text_keyboard::ChooseInputMethod("  ", installed), text_keyboard::InputMethodChoice::NoChoice);
    EXPECT_EQ(text_keyboard::ChooseInputMethod("Wubi", {}), text_keyboard::InputMethodChoice::NoChoice);
    EXPECT_EQ(text_keyboard::ChooseInputMethod("Cangjie", installed), text_keyboard::InputMethodChoice::NotInstalled);
    EXPECT_EQ(text_keyboard::NotInstalledText("Cangjie", true), QStringLiteral("指定的\"Cangjie\"输入法不存在"));
    EXPECT_EQ(text_keyboard::NotInstalledText("Cangjie", false),
              QStringLiteral("Designated\"Cangjie\"Input method does not exist"));
}

} // namespace
