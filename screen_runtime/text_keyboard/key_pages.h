// The text keyboard's four key pages: what each of its 38 buttons shows, the form caption of each
// page and the words spoken for keys and pages.
#pragma once

#include <QString>

#include <string_view>

namespace text_keyboard {

inline constexpr int kKeyCount = 38;
inline constexpr int kCandidateKeys = 8;     // buttons 1..8 of the pinyin page
inline constexpr int kPreviousCandidates = 9;
inline constexpr int kNextCandidates = 10;

enum Page { kLowerCase = 1, kUpperCase = 2, kSymbols = 3, kPinyin = 4 };

// Button 1..38 of a page 1..4; empty for the pinyin page's candidate buttons and its last two, and
// for any number outside the table. The symbol page's ampersand is the one the button shows.
QString KeyCaption(int page, int button);

// The buttons whose Tag is -1: on the pinyin page they type pinyin letters.
constexpr bool IsLetterButton(int button) { return button >= 11 && button <= 36; }

QString PageCaption(int page, bool chineseUI);
// The caption while pinyin letters are being typed.
QString PinyinCaption(std::string_view letters, bool chineseUI);
// Spoken when the operator turns to the page.
QString PageName(int page);
// What is spoken for a key that types its caption.
QString SpokenKey(const QString &caption);

} // namespace text_keyboard
