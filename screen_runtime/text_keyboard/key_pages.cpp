/*
 * Holds the fixed captions of the key pages and the words shown or spoken for them. A page number
 * selects one caption array and a button number selects an entry in it, with an empty text for
 * numbers outside the table. Everything here is constant; the current page, the pinyin letters and
 * the candidates are kept by the Keyboard class, which calls these functions.
 */
#include "screen_runtime/text_keyboard/key_pages.h"

#include <array>

namespace text_keyboard {

namespace {

using Captions = std::array<const char *, kKeyCount>;

// Entries stand in button order, button 1 first: digits on 1..10, "." and "-" on 11 and 12,
// letters on 13..38.
constexpr Captions kLower = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", ".", "-", "a",
                             "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n",
                             "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
// Same positions as kLower, so a letter keeps its button when the case changes.
constexpr Captions kUpper = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", ".", "-", "A",
                             "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N",
                             "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
constexpr Captions kSymbolKeys = {"!", "@", "#", "$", "%", "^", "&", "*", "(", ")", "~", "`", "_",
                                  "-", "+", "=", "|", "\\", "{", "}", ":", ";", "\"", "√", "<", ">",
                                  "?", "/", "[", "]", ",", ".", "≠", "≤", "≥", "≈", "☆", "№"};
// The positions are tied to the constants in the header: the arrows must stay on buttons 9 and 10,
// and a..z on 11..36, the range IsLetterButton accepts. The first eight are empty because Keyboard
// fills those buttons with candidates.
constexpr Captions kPinyinKeys = {"", "", "", "", "", "", "", "", "←", "→", "a", "b", "c",
                                  "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p",
                                  "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "", ""};

// Null for an unknown page, which KeyCaption turns into an empty caption.
const Captions *captionsOf(int page)
{
    switch (page) {
    case kLowerCase:
        return &kLower;
    case kUpperCase:
        return &kUpper;
    case kSymbols:
        return &kSymbolKeys;
    case kPinyin:
        return &kPinyinKeys;
    default:
        return nullptr;
    }
}

} // namespace

QString KeyCaption(int page, int button)
{
    const Captions *captions = captionsOf(page);
    if (captions == nullptr || button < 1 || button > kKeyCount)
        return QString();
    // Buttons count from 1 and the array from 0: button 13 of the lower-case page reads entry 12,
    // "a". The symbol page and the arrows hold non-ASCII characters, hence the UTF-8 decoding.
    return QString::fromUtf8((*captions)[static_cast<size_t>(button - 1)]);
}

QString PageCaption(int page, bool chineseUI)
{
    switch (page) {
    case kLowerCase:
        return chineseUI ? QStringLiteral("请输入:    [小写]") : QStringLiteral("Please enter: [lowercase]");
    case kUpperCase:
        return chineseUI ? QStringLiteral("请输入:    [大写]") : QStringLiteral("Please enter: [uppercase]");
    case kSymbols:
        return chineseUI ? QStringLiteral("请输入:    [符号]") : QStringLiteral("Please enter: [symbol]");
    case kPinyin:
        return chineseUI ? QStringLiteral("请输入:    [拼音]") : QStringLiteral("Please enter: [Pinyin]");
    default:
        return QString();
    }
}

QString PinyinCaption(std::string_view letters, bool chineseUI)
{
    const QString prompt = chineseUI ? QStringLiteral("请输入:    [拼音]    >") : QStringLiteral("Please Enter: [Pinyin] >");
    // The size is passed because a string_view need not end in a zero byte. Latin-1 is enough for
    // the letters a..z that the pinyin page types.
    return prompt + QString::fromLatin1(letters.data(), static_cast<qsizetype>(letters.size()));
}

// Takes no language flag: the spoken page names are Chinese even when the captions are English.
QString PageName(int page)
{
    switch (page) {
    case kLowerCase:
        return QStringLiteral("小写");
    case kUpperCase:
        return QStringLiteral("大写");
    case kSymbols:
        return QStringLiteral("符号");
    case kPinyin:
        return QStringLiteral("拼音");
    default:
        return QString();
    }
}

// Only a caption that is exactly one of these three characters is replaced, on whichever page it
// was typed; anything else is spoken as it stands.
QString SpokenKey(const QString &caption)
{
    if (caption == QStringLiteral(" "))
        return QStringLiteral("空格");
    if (caption == QStringLiteral("."))
        return QStringLiteral("点");
    if (caption == QStringLiteral("-"))
        return QStringLiteral("负");
    return caption;
}

} // namespace text_keyboard
