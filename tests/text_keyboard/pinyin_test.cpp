// The pinyin library stand-in, through its one call as the keyboard makes it.
#include "outside/pinyin/pinyin.h"
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(GetPyIndex, AnswersInGbkPairsAndStaysInItsBounds)
{
    const std::string zhong = outside::GetPyIndex("zhong     ");
    ASSERT_GE(zhong.size(), 16u) << "zhong fills a candidate page";
    EXPECT_EQ(zhong.size() % 2, 0u);
    EXPECT_EQ(platform::fromCodePage(zhong.substr(0, 2)), QStringLiteral("中"));
    EXPECT_EQ(std::string(outside::GetPyIndex("ZHONG")), zhong) << "letters of either case";
    EXPECT_STREQ(outside::GetPyIndex("qqqqq     "), "");
    EXPECT_STREQ(outside::GetPyIndex(""), "");
    EXPECT_STREQ(outside::GetPyIndex(nullptr), "");
    // An argument without its terminating zero within 64 bytes is read no further.
    char unterminated[64];
    std::memset(unterminated, 'a', sizeof unterminated);
    EXPECT_STREQ(outside::GetPyIndex(unterminated), "");
}

} // namespace
