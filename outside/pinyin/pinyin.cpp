#include "outside/pinyin/pinyin.h"

#include "platform/code_page.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

namespace outside {

namespace {

constexpr size_t kLettersRead = 64;

struct Syllable {
    std::string_view letters;
    std::string_view characters;   // UTF-8, most common first
};

// The syllables an operator is most likely to need on a machine: numbers, units, states, words of
// production. Every character is in GBK.
constexpr Syllable kSyllables[] = {
    {"a", "啊阿"},
    {"an", "安按暗岸案"},
    {"ba", "八把吧爸拔"},
    {"bai", "白百摆败拜"},
    {"ban", "半办班板般版搬"},
    {"bao", "保报包宝抱薄"},
    {"bei", "被北备背倍杯"},
    {"ben", "本奔"},
    {"bi", "比笔必闭毕币"},
    {"bian", "变边编便遍"},
    {"biao", "表标"},
    {"bu", "不部步布补"},
    {"cai", "才材采菜"},
    {"ce", "测策侧册"},
    {"chang", "长常场厂唱"},
    {"che", "车彻"},
    {"cheng", "成程城称承"},
    {"chu", "出处初除储"},
    {"da", "大打达答"},
    {"dai", "带代待袋"},
    {"dan", "单但蛋担"},
    {"dao", "到道导刀倒"},
    {"de", "的得德"},
    {"deng", "等灯登"},
    {"di", "地第低底递"},
    {"dian", "电点店典"},
    {"ding", "定顶订"},
    {"dong", "动东冬懂"},
    {"du", "度读独"},
    {"duan", "段断短端"},
    {"er", "二而儿耳"},
    {"fa", "发法阀"},
    {"fang", "方放房防"},
    {"fen", "分份粉"},
    {"feng", "风封峰"},
    {"gao", "高告"},
    {"ge", "个各格"},
    {"gong", "工公功供共"},
    {"guan", "关管观"},
    {"hao", "号好"},
    {"he", "和合河何"},
    {"hou", "后候厚"},
    {"ji", "机及级计记即"},
    {"jian", "件间检见建简"},
    {"kai", "开凯"},
    {"kong", "控空孔"},
    {"liang", "量两亮"},
    {"ling", "零令"},
    {"liu", "六流留"},
    {"ma", "吗妈马码"},
    {"men", "们门"},
    {"mi", "米密"},
    {"miao", "秒"},
    {"nian", "年念"},
    {"pin", "品频"},
    {"qi", "七起气器其期"},
    {"san", "三散"},
    {"shang", "上商"},
    {"she", "设社"},
    {"shi", "是时十事实使式"},
    {"shu", "数输书"},
    {"si", "四"},
    {"su", "速"},
    {"ting", "停听"},
    {"wen", "温文问"},
    {"wu", "五无物"},
    {"xia", "下夏"},
    {"xian", "线显限"},
    {"xiang", "向项"},
    {"ya", "压"},
    {"yi", "一已以"},
    {"yue", "月"},
    {"zhi", "值只"},
    {"zhong", "中种重众终钟忠衷肿仲"},
    {"zhuang", "状装"},
    {"zi", "自字"},
};

std::string lettersOf(const char *letters)
{
    std::string key;
    if (letters == nullptr)
        return key;
    for (size_t i = 0; i < kLettersRead && letters[i] != '\0'; ++i) {
        const auto c = static_cast<unsigned char>(letters[i]);
        if (c != ' ')
            key += static_cast<char>(std::tolower(c));
    }
    return key;
}

} // namespace

const char *GetPyIndex(const char *letters)
{
    thread_local std::string result;
    result.clear();
    const std::string key = lettersOf(letters);
    const auto found = std::find_if(std::begin(kSyllables), std::end(kSyllables),
                                    [&](const Syllable &s) { return s.letters == key; });
    if (found != std::end(kSyllables))
        result = platform::toCodePage(QString::fromUtf8(found->characters.data(), static_cast<qsizetype>(found->characters.size())));
    return result.c_str();
}

} // namespace outside
