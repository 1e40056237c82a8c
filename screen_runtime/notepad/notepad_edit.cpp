/*
 * Carries a notepad's text between its stored forms and QString: table entries become the text a
 * box starts with, and edited text becomes a message frame. The limit counts encoded bytes, not
 * characters.
 */
#include "screen_runtime/notepad/notepad_edit.h"

#include "platform/code_page.h"
#include "screen_model/text_table.h"
#include "shell/link_frames/frame_builder.h"

#include <string>

namespace notepad {

QString NotepadInitialText(const screen_model::TextTable &texts, int slot, uint8_t languageFont)
{
    const screen_model::RegionPlace place = screen_model::RegionOf(slot);
    std::string joined;
    // Bytes are joined before decoding, so a character split between two entries still comes out
    // whole.
    for (int i = 0; i < place.size; ++i)
        joined.append(texts[place.first + i].view());
    if (languageFont > 1)
        return QString::fromUtf8(joined.data(), static_cast<qsizetype>(joined.size()));
    return platform::fromCodePage(joined);
}

std::expected<std::vector<uint8_t>, TooLong> MemoTextFrame(int memo, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // With three-byte characters, 3000 of them make 9000 bytes and pass; 3001 make 9003 and are
    // refused.
    if (utf8.size() > kMaxTextBytes)
        return std::unexpected(TooLong{static_cast<size_t>(utf8.size())});
    auto frame = link_frames::encode(link_frames::MsgMemoText{static_cast<uint16_t>(memo), utf8.toStdString()});
    if (!frame)
        return std::unexpected(TooLong{static_cast<size_t>(utf8.size())});
    return std::vector<uint8_t>(frame->begin(), frame->end());
}

} // namespace notepad
