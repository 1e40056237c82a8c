// Emptying a folder of the machine root: the run folder at start, exit and reconnection.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace shell {

// Deletes every entry of the folder; with bit 0 of the flags, sub-folders are emptied the same way
// and removed, without it they stay. A symbolic link is removed itself, never followed. An empty
// path, a folder outside the root, or one reached through a link, is refused. True only when every entry that was to go went.
bool ClearFolder(const std::filesystem::path &folder, uint8_t flags, const std::filesystem::path &root);

// The same, sparing the entries of the folder itself (not of its sub-folders) named in keep.
bool ClearFolderExcept(const std::filesystem::path &folder, uint8_t flags, const std::filesystem::path &root,
                       std::span<const std::string> keep);

// True when the folder lies beneath the root and neither it nor any folder between it and the
// root is a symbolic link: what is written into it then lands there and nowhere else.
bool IsPlainFolderUnder(const std::filesystem::path &folder, const std::filesystem::path &root);

// Makes the folder and the missing folders between it and the root, without following a link,
// and gives the folder itself mode 0700. False, touching nothing beyond, when one is a link or
// no folder, or the folder lies outside the root.
bool MakePrivateFolder(const std::filesystem::path &folder, const std::filesystem::path &root);

} // namespace shell
