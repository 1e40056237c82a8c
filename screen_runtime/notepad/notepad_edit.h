// What a notepad element decides without a window: its initial text, whether an edit is allowed
// and what an edit that is kept sends to the communication server.
#pragma once

#include <QString>

#include <cstdint>
#include <expected>
#include <vector>

namespace screen_model {
struct TextTable;
}

namespace notepad {

// The box takes this many characters; a text of more UTF-8 bytes than this is neither sent
// nor saved.
inline constexpr int kMaxCharacters = 9000;
inline constexpr int kMaxTextBytes = 9000;

// The entries of the slot's text-table region joined in order, read as UTF-8 when the language
// font index is above 1, else in the system code page.
QString NotepadInitialText(const screen_model::TextTable &texts, int slot, uint8_t languageFont);

// Nobody is logged in (the level is negative as a signed byte, as 255 is) outside simulation.
constexpr bool EditRefused(uint8_t accessLevel, int startMode)
{
    return static_cast<int8_t>(accessLevel) < 0 && startMode != 0;
}

struct TooLong {
    size_t bytes = 0;
};

// MsgMemoText for the memo number and the text as UTF-8: {5, memo, length, XOR} then the bytes.
std::expected<std::vector<uint8_t>, TooLong> MemoTextFrame(int memo, const QString &text);

} // namespace notepad
