// Whole transfers on a file descriptor: the system calls may move fewer bytes than asked or be
// interrupted by a signal, and every writer here needs all of its bytes on the disk.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace shell {

// All of bytes at the file position; false when the file took fewer.
bool writeAll(int fd, std::span<const uint8_t> bytes);

// The bytes at offset: the count written, fewer than all only when the file refused the rest.
size_t writeAllAt(int fd, std::span<const uint8_t> bytes, uint64_t offset);

// Up to into.size() bytes from the file position, fewer only at the end of the file; -1 on an error.
ssize_t readUpTo(int fd, std::span<uint8_t> into);

} // namespace shell
