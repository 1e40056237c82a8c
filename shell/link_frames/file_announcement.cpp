/*
 * Reads and writes the "size|name" line that announces a file. parseAnnouncementLine cuts the line
 * at its bar and gives each half to its own check, size first; the first failure is returned and
 * the rest is not looked at. announcementLine runs the same name check before writing, so both
 * directions keep one rule for names. No state is kept between calls.
 */
#include "shell/link_frames/file_announcement.h"

#include <algorithm>

namespace link_frames {

namespace {

// The cast matters where char is signed: bytes from 0x80 up, as in non-ASCII names, would be
// negative and count as control characters.
bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20; }

// "\" and "/" separate folders on the two platforms; ":" names a drive or a data stream.
bool isSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

} // namespace

std::string_view describe(AnnouncementError error)
{
    switch (error) {
    case AnnouncementError::LineTooLong: return "announcement line too long";
    case AnnouncementError::NoBar: return "announcement without size separator";
    case AnnouncementError::SizeNotNumber: return "announced size is not a number";
    case AnnouncementError::SizeTooLarge: return "announced size above the limit";
    case AnnouncementError::NameEmpty: return "announced file name empty";
    case AnnouncementError::NameTooLong: return "announced file name too long";
    case AnnouncementError::NameNotBare: return "announced file name is not a bare name";
    case AnnouncementError::NameHasControl: return "announced file name holds a control character";
    }
    return "announcement refused";
}

std::expected<std::string_view, AnnouncementError> checkFileName(std::string_view name)
{
    if (name.empty())
        return std::unexpected(AnnouncementError::NameEmpty);
    if (name.size() > kMaxFileNameLength)
        return std::unexpected(AnnouncementError::NameTooLong);
    if (std::ranges::any_of(name, isControl))
        return std::unexpected(AnnouncementError::NameHasControl);
    // Two dots are refused anywhere, so "a..b" fails too, while the single dot in "a.txt" passes.
    if (std::ranges::any_of(name, isSeparator) || name == "." || name.find("..") != std::string_view::npos)
        return std::unexpected(AnnouncementError::NameNotBare);
    return name;
}

std::expected<uint64_t, AnnouncementError> parseFileSize(std::string_view text, uint64_t limit)
{
    if (text.empty())
        return std::unexpected(AnnouncementError::SizeNotNumber);
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::unexpected(AnnouncementError::SizeNotNumber);
        // With limit 100, "1000" goes 1, 10, 100 and is refused at 1000. Leading zeros add
        // nothing: "007" gives 7.
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Checked per digit, so a long run of digits can never wrap around below the limit.
        if (value > limit)
            return std::unexpected(AnnouncementError::SizeTooLarge);
    }
    return value;
}

std::expected<MsgFileTransfer, AnnouncementError> parseAnnouncementLine(std::string_view line)
{
    if (line.size() > kMaxAnnouncementLine)
        return std::unexpected(AnnouncementError::LineTooLong);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    // Only the first bar splits: "12|a|b" is size 12 and name "a|b", since checkFileName lets a
    // bar through.
    const size_t bar = line.find('|');
    if (bar == std::string_view::npos)
        return std::unexpected(AnnouncementError::NoBar);
    const auto size = parseFileSize(line.substr(0, bar));
    if (!size)
        return std::unexpected(size.error());
    const auto name = checkFileName(line.substr(bar + 1));
    if (!name)
        return std::unexpected(name.error());
    return MsgFileTransfer{*size, std::string(*name)};
}

std::expected<std::string, AnnouncementError> announcementLine(uint64_t size, std::string_view name)
{
    const auto checked = checkFileName(name);
    if (!checked)
        return std::unexpected(checked.error());
    return std::to_string(size) + "|" + std::string(*checked) + "\r\n";
}

uint16_t nextChunkLength(uint64_t size, uint64_t received)
{
    // Past the end, the unsigned subtraction below would wrap and yield a full chunk.
    if (received >= size)
        return 0;
    // 5000 bytes are fetched as 2048, 2048 and 904. Taking the minimum first keeps the cast
    // lossless.
    return static_cast<uint16_t>(std::min<uint64_t>(kMaxChunkLength, size - received));
}

} // namespace link_frames
