// The file announcement line of a project download and the checks an announced name and size
// must pass before a receiver creates anything. Merlo_Server, Morvane and Orvex share them.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "shell/link_frames/frames.h"

namespace link_frames {

enum class AnnouncementError : uint8_t {
    LineTooLong,     // no LF within the longest line a valid announcement can have
    NoBar,           // no "|" between size and name
    SizeNotNumber,   // the size is not a plain decimal number
    SizeTooLarge,    // above kMaxAnnouncedFileSize
    NameEmpty,
    NameTooLong,     // above kMaxFileNameLength bytes
    NameNotBare,     // a folder separator, a drive colon, "." alone or ".." anywhere
    NameHasControl,  // NUL or another control character (a CR or LF would also break the line)
};

// A short English description for logs.
std::string_view describe(AnnouncementError error);

// The largest file a receiver accepts. A project archive with its pictures and sounds stays far
// below it; the limit keeps a broken or hostile announcement from filling the disk.
inline constexpr uint64_t kMaxAnnouncedFileSize = 256ull * 1024 * 1024;
// One name component on the platforms the panels and the PC tools run on.
inline constexpr size_t kMaxFileNameLength = 255;
// 20 digits of a 64-bit size, "|", the longest name and the CR.
inline constexpr size_t kMaxAnnouncementLine = 20 + 1 + kMaxFileNameLength + 1;

// Answered chunk by chunk, 2048 bytes at most.
inline constexpr uint16_t kMaxChunkLength = 2048;

// A name that can only name a file directly in the receiving folder.
std::expected<std::string_view, AnnouncementError> checkFileName(std::string_view name);

// Digits only, no sign or blanks, at most limit.
std::expected<uint64_t, AnnouncementError> parseFileSize(std::string_view text,
                                                         uint64_t limit = kMaxAnnouncedFileSize);

// The line as read up to its LF (the LF not included); one trailing CR is dropped. The size is
// the text before the first "|", the name everything after it.
std::expected<MsgFileTransfer, AnnouncementError> parseAnnouncementLine(std::string_view line);

// "size|name" CR LF, as the sending end writes it; the name must pass checkFileName.
std::expected<std::string, AnnouncementError> announcementLine(uint64_t size, std::string_view name);

// What the receiver asks for next, with received bytes of size already there: at most 2048, and
// 0 only for an empty file (its one request).
uint16_t nextChunkLength(uint64_t size, uint64_t received);

} // namespace link_frames
