// Emptying a folder of the machine root: the run folder at start, exit and reconnection.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace shell {

// Deletes every entry of the folder; with bit 0 of the flags, sub-folders are emptied the same way
// and removed, without it they stay. A symbolic link is removed itself, never followed. An empty
// path, or a folder outside the root, is refused. True only when every entry that was to go went.
bool ClearFolder(const std::filesystem::path &folder, uint8_t flags, const std::filesystem::path &root);

// The same, sparing the entries of the folder itself (not of its sub-folders) named in keep.
bool ClearFolderExcept(const std::filesystem::path &folder, uint8_t flags, const std::filesystem::path &root,
                       std::span<const std::string> keep);

} // namespace shell
