/*
 * Keeps the state of a text being typed: the entry and its caret, the current page, the pinyin
 * letters and the candidates found for them. A start method sets the length limit and the opening
 * text; after that pressKey sends each button to pinyin input, candidate paging or plain typing.
 * Lengths are measured in code-page bytes, but the caret counts UTF-16 units of the entry. The
 * press methods return the words to be spoken for the key.
 */
#include "screen_runtime/text_keyboard/keyboard_state.h"

#include "platform/code_page.h"
#include "screen_runtime/text_keyboard/key_pages.h"

#include <algorithm>

namespace text_keyboard {

namespace {

} // namespace

std::vector<std::string> SplitCharacters(std::string_view bytes)
{
    std::vector<std::string> out;
    // Cuts the bytes into pairs and drops an odd byte at the end: 5 bytes give 2 characters.
    // Adding to i, not subtracting from the unsigned size, keeps the test right for empty input.
    for (size_t i = 0; i + 2 <= bytes.size(); i += 2)
        out.emplace_back(bytes.substr(i, 2));
    return out;
}

int CodePageLength(const QString &text) { return static_cast<int>(platform::toCodePage(text).size()); }

QString CutToLength(const QString &text, int maxLength)
{
    if (CodePageLength(text) <= maxLength)
        return text;
    QString kept;
    int length = 0;
    // Goes by whole characters, so neither a surrogate pair nor a multi-byte character is split.
    // With a limit of 3 and characters of two bytes each, one is kept, because the second would
    // make 4. The loop ends at the first that does not fit, even if a shorter one follows.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, units);
        length += CodePageLength(character);
        if (length > maxLength)
            break;
        kept += character;
        i += units;
    }
    return kept;
}

Keyboard::Keyboard(PinyinLookup lookup) : lookup_(std::move(lookup)) {}

void Keyboard::setEntry(const QString &text)
{
    // Cuts to the current maxLength_, so both start methods set the limit before calling this.
    entry_ = CutToLength(text, maxLength_);
    caret_ = static_cast<int>(entry_.size());
}

void Keyboard::startFreeText(const QString &text)
{
    maxLength_ = kFreeTextLength;
    setEntry(text);
}

void Keyboard::startElement(const QString &text, int maxLength, int page)
{
    // A negative limit counts as 0, which leaves the entry empty.
    maxLength_ = std::max(maxLength, 0);
    setEntry(text);
    // Marks the opening text as untouched, so that the first text typed replaces it.
    fresh_ = true;
    page_ = std::clamp(page, 1, 4);
    pinyin_.clear();
}

QString Keyboard::caption(bool chineseUI) const
{
    if (page_ == kPinyin && !pinyin_.empty())
        return PinyinCaption(pinyin_, chineseUI);
    return PageCaption(page_, chineseUI);
}

QString Keyboard::candidateCaption(int button) const
{
    if (button < 1 || button > kCandidateKeys)
        return QString();
    // Buttons 1..8 are a window on the list: on candidate page 2, counted from 0, button 3 shows
    // entry 2 * 8 + 2 = 18. Buttons past the end of a short last page stay empty.
    const size_t index = static_cast<size_t>(candidatePage_) * kCandidateKeys + static_cast<size_t>(button - 1);
    if (index >= candidates_.size())
        return QString();
    return platform::fromCodePage(candidates_[index]);
}

QString Keyboard::shownCaption(int button) const
{
    if (page_ == kPinyin && button >= 1 && button <= kCandidateKeys)
        return candidateCaption(button);
    return KeyCaption(page_, button);
}

void Keyboard::lookUp()
{
    candidates_ = lookup_ ? lookup_(pinyin_ + "     ") : std::vector<std::string>();
    // Thirty pages are more than an operator turns through; the rest is never offered.
    if (candidates_.size() > kMaxCandidates)
        candidates_.resize(kMaxCandidates);
    // A new list starts at its first page; the old page number could lie beyond its end.
    candidatePage_ = 0;
}

QString Keyboard::typeLetter(int button)
{
    const QString letter = KeyCaption(kPinyin, button);
    // Once the letters are at their limit, the next one starts a new syllable instead of being
    // refused.
    if (pinyin_.size() >= kPinyinLetters)
        pinyin_.clear();
    pinyin_ += letter.toStdString();
    lookUp();
    return letter;
}

QString Keyboard::turnCandidates(int step)
{
    // Only the letters go; the candidates stay, since they are what is being paged through.
    pinyin_.clear();
    const int count = static_cast<int>(candidates_.size());
    // The last page is the one that holds the last candidate, so a list of whole pages never
    // turns to an empty one.
    const int lastPage = count > 0 ? (count - 1) / kCandidateKeys : 0;
    // With 16 candidates the last page is 1, with 17 it is 2. At either end the page stays where
    // it is, though the words are still returned.
    if (step < 0) {
        if (candidatePage_ > 0)
            --candidatePage_;
        return QStringLiteral("上翻页");
    }
    if (candidatePage_ < lastPage)
        ++candidatePage_;
    return QStringLiteral("下翻页");
}

QString Keyboard::typeText(const QString &caption)
{
    pinyin_.clear();
    if (fresh_)
        setEntry(QString());
    fresh_ = false;
    // A caption goes in whole or not at all: with a limit of 5 and 4 bytes used, a two-byte
    // character is left out. The key is still spoken.
    if (CodePageLength(entry_) + CodePageLength(caption) <= maxLength_) {
        entry_ += caption;
        caret_ = static_cast<int>(entry_.size());
    }
    return SpokenKey(caption);
}

QString Keyboard::pressKey(int button)
{
    if (button < 1 || button > kKeyCount)
        return QString();
    // The pinyin page's special buttons must be caught first. What is left falls through to
    // typeText, where buttons 1..8 of that page type the candidate they show.
    if (page_ == kPinyin && IsLetterButton(button))
        return typeLetter(button);
    if (page_ == kPinyin && button == kPreviousCandidates)
        return turnCandidates(-1);
    if (page_ == kPinyin && button == kNextCandidates)
        return turnCandidates(+1);
    return typeText(shownCaption(button));
}

QString Keyboard::pressSpace() { return typeText(QStringLiteral(" ")); }

QString Keyboard::pressDelete()
{
    // Pending pinyin letters are deleted before the entry is touched. The lookup is repeated for
    // the shortened letters, but not when none are left.
    if (!pinyin_.empty()) {
        pinyin_.pop_back();
        if (!pinyin_.empty())
            lookUp();
    } else if (caret_ > 0) {
        // A character stored as a surrogate pair is removed as two units, so no half of it
        // remains. The caret_ > 1 test keeps the removal from starting before the text.
        const int before = caret_ > 1 && entry_.at(caret_ - 1).isLowSurrogate() ? 2 : 1;
        entry_.remove(caret_ - before, before);
        caret_ -= before;
    }
    return QStringLiteral("删除");
}

QString Keyboard::pressClear()
{
    pinyin_.clear();
    setEntry(QString());
    return QStringLiteral("清空");
}

QString Keyboard::pressNext()
{
    // Turns 1, 2, 3, 4 and back to 1.
    page_ = page_ % 4 + 1;
    pinyin_.clear();
    return PageName(page_);
}

void Keyboard::editEntry(const QString &text, int caret)
{
    // Text over the limit is cut and the caret put at its end; the caret passed in is then
    // ignored.
    if (CodePageLength(text) > maxLength_) {
        setEntry(text);
        return;
    }
    // The text must be stored first, because setCaret limits the caret to the length of the
    // current entry.
    entry_ = text;
    setCaret(caret);
}

void Keyboard::setCaret(int caret) { caret_ = std::clamp(caret, 0, static_cast<int>(entry_.size())); }

} // namespace text_keyboard
