// What the text keyboard's keys do to its entry, its pinyin letters and its candidates, without
// the form: the form shows this state and speaks what each step returns.
#pragma once

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace text_keyboard {

// The pinyin library's lookup: letters followed by five spaces in, the candidates out, each one
// GBK character or a word of several, in the order they are offered.
using PinyinLookup = std::function<std::vector<std::string>(std::string_view)>;

// The library's answer as the old call gave it, 2-byte GBK characters end to end, as candidates;
// a last byte that is no whole character is dropped.
std::vector<std::string> SplitCharacters(std::string_view bytes);

// An entry's length counts the bytes it takes in the project code page, as the registers hold it.
int CodePageLength(const QString &text);
// The longest front of the text that takes at most maxLength code-page bytes; a double-byte
// character is never split.
QString CutToLength(const QString &text, int maxLength);

class Keyboard {
public:
    static constexpr int kFreeTextLength = 100;
    static constexpr size_t kPinyinLetters = 6;
    static constexpr size_t kMaxCandidates = 240;

    explicit Keyboard(PinyinLookup lookup);

    // Free text: the page and the key states stay as they were.
    void startFreeText(const QString &text);
    // An element's entry: the first key replaces the text.
    void startElement(const QString &text, int maxLength, int page);

    // Button 1..38 of the current page; the result is what is spoken.
    QString pressKey(int button);
    QString pressSpace();
    QString pressDelete();
    QString pressClear();
    // Turns to the next page, after the last the first; the result is the page's name.
    QString pressNext();

    // A key or mouse press in the entry line.
    void touchEntry() { fresh_ = false; }
    // The operator changed the entry line itself; a text past the limit is cut.
    void editEntry(const QString &text, int caret);
    void setCaret(int caret);

    int page() const { return page_; }
    const QString &entry() const { return entry_; }
    int caret() const { return caret_; }
    int maxLength() const { return maxLength_; }
    bool fresh() const { return fresh_; }
    std::string_view pinyin() const { return pinyin_; }
    const std::vector<std::string> &candidates() const { return candidates_; }
    int candidatePage() const { return candidatePage_; }
    QString caption(bool chineseUI) const;
    // The caption of candidate button 1..8 on the current candidate page; empty past the end.
    QString candidateCaption(int button) const;
    // What button 1..38 shows now.
    QString shownCaption(int button) const;

private:
    QString typeLetter(int button);
    QString turnCandidates(int step);
    QString typeText(const QString &caption);
    void lookUp();
    void setEntry(const QString &text);

    PinyinLookup lookup_;
    int page_ = 1;
    QString entry_;
    int caret_ = 0;
    int maxLength_ = kFreeTextLength;
    bool fresh_ = true;
    std::string pinyin_;
    std::vector<std::string> candidates_;
    int candidatePage_ = 0;
};

} // namespace text_keyboard
