// The pinyin library stand-in over the real dictionary: the old one-call contract, words and
// partial syllables, and the keyboard paging through what the dictionary gives.
#include "outside/pinyin/pinyin.h"
#include "platform/code_page.h"
#include "screen_runtime/text_keyboard/key_pages.h"
#include "screen_runtime/text_keyboard/keyboard_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

// Berkeley DB under libpinyin keeps a few buffers past pinyin_fini; they are the library's, not
// ours, and the sanitizer build is told so.
extern "C" const char *__lsan_default_suppressions() { return "leak:libdb-5.3.so\n"; }

namespace {

QString text(const std::string &gbk) { return platform::fromCodePage(gbk); }

TEST(GetPyIndex, AnswersInGbkPairsAndStaysInItsBounds)
{
    ASSERT_EQ(outside::PinyinEngineProblem(), "");
    const std::string zhong = outside::GetPyIndex("zhong     ");
    ASSERT_GE(zhong.size(), 16u) << "zhong fills a candidate page";
    EXPECT_EQ(zhong.size() % 2, 0u);
    EXPECT_EQ(platform::fromCodePage(zhong.substr(0, 2)), QStringLiteral("中"));
    EXPECT_EQ(std::string(outside::GetPyIndex("ZHONG")), zhong) << "letters of either case";
    EXPECT_STREQ(outside::GetPyIndex("vvvvv     "), "") << "letters that spell nothing";
    EXPECT_STREQ(outside::GetPyIndex(""), "");
    EXPECT_STREQ(outside::GetPyIndex(nullptr), "");
    // An argument without its terminating zero within 64 bytes is read no further.
    char unterminated[64];
    std::memset(unterminated, 'a', sizeof unterminated);
    EXPECT_STREQ(outside::GetPyIndex(unterminated), "");
}

struct CommonCase {
    const char *letters;
    const char *expected;    // among the first candidates
    size_t within;           // how many first candidates it must be among
};

TEST(PinyinCandidates, EverydaySyllablesAndWordsComeFirst)
{
    const CommonCase cases[] = {
        {"li", "里", 3},       {"ni", "你", 1},       {"wo", "我", 1},     {"ren", "人", 1},
        {"zai", "在", 1},      {"you", "有", 2},      {"guo", "国", 2},    {"lu", "路", 3},
        {"zhongguo", "中国", 1}, {"nihao", "你好", 1}, {"wendu", "温度", 1}, {"dianya", "电压", 2},
        {"zhuang", "状", 4},   {"ZAI", "在", 1},
    };
    for (const CommonCase &c : cases) {
        SCOPED_TRACE(c.letters);
        const auto found = outside::PinyinCandidates(std::string(c.letters) + "     ");
        ASSERT_FALSE(found.empty());
        const auto first = found.begin() + static_cast<std::ptrdiff_t>(std::min(c.within, found.size()));
        EXPECT_NE(std::find(found.begin(), first, platform::toCodePage(QString::fromUtf8(c.expected))), first)
            << "first is " << text(found.front()).toStdString();
    }
}

TEST(PinyinCandidates, PartialSyllablesAndBadLettersAreBounded)
{
    const auto zh = outside::PinyinCandidates("zh     ");
    ASSERT_GE(zh.size(), 8u) << "a syllable still being typed offers characters";
    EXPECT_EQ(text(zh.front()), QStringLiteral("中"));
    EXPECT_LE(zh.size(), outside::kMaxCandidates);
    for (const std::string &candidate : zh)
        EXPECT_EQ(platform::toCodePage(text(candidate)), candidate) << "every candidate is whole GBK";
    EXPECT_TRUE(outside::PinyinCandidates("").empty());
    EXPECT_TRUE(outside::PinyinCandidates("v").empty());
    EXPECT_EQ(outside::PinyinCandidates("ni3hao"), outside::PinyinCandidates("ni")) << "a digit ends the letters";
    EXPECT_FALSE(outside::PinyinCandidates(std::string(500, 'a')).size() > outside::kMaxCandidates);
}

TEST(PinyinCandidates, KeyboardPagesThroughTheDictionary)
{
    text_keyboard::Keyboard keyboard(outside::PinyinCandidates);
    keyboard.startElement(QString(), 20, text_keyboard::kPinyin);
    // On the pinyin page "a" is button 11 and the letters follow in order.
    keyboard.pressKey(11 + ('l' - 'a'));
    keyboard.pressKey(11 + ('i' - 'a'));
    ASSERT_EQ(keyboard.pinyin(), "li");
    ASSERT_GT(keyboard.candidates().size(), 16u) << "li is a long list";
    const QString firstPage = keyboard.candidateCaption(1);
    keyboard.pressKey(text_keyboard::kNextCandidates);
    EXPECT_EQ(keyboard.candidatePage(), 1);
    EXPECT_EQ(keyboard.candidateCaption(1), text(keyboard.candidates()[8]));
    EXPECT_NE(keyboard.candidateCaption(1), firstPage);
    keyboard.pressKey(text_keyboard::kPreviousCandidates);
    keyboard.pressKey(1);
    EXPECT_EQ(keyboard.entry(), firstPage);

    // "nihao" is one letter short of the limit: the word is offered and typed whole.
    for (const char c : std::string("nihao"))
        keyboard.pressKey(11 + (c - 'a'));
    EXPECT_EQ(keyboard.candidateCaption(1), QStringLiteral("你好"));
    keyboard.pressKey(1);
    EXPECT_EQ(keyboard.entry(), firstPage + QStringLiteral("你好"));
}

} // namespace
