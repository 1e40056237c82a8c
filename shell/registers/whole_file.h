// Reading a small file whole, bounded, and replacing one so that a crash never leaves it half written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

namespace registers {

struct FileRead {
    std::vector<uint8_t> bytes;   // what was read, also when an error stopped the reading
    std::error_code error;
};

// At most maxBytes bytes from the start of the file.
FileRead readFileStart(const std::filesystem::path &path, size_t maxBytes);

// Writes a new file beside the old one and renames it over the old one only once it is complete
// and on disk: a power cut leaves either the old file or the new one, never a truncated one.
std::error_code replaceFile(const std::filesystem::path &path, std::span<const uint8_t> bytes);

} // namespace registers
