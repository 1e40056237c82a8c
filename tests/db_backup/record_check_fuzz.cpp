// The check a restore puts a chosen file through, over any bytes: the first byte picks the kind
// of database it would replace. The bytes are a memory file, so nothing touches the disk.
#include "records/db_backup/db_backup.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const records::RecordKind kind = data[0] % 2 == 0 ? records::RecordKind::Buffer : records::RecordKind::Alarm;
    const int fd = ::memfd_create("record-check", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    const uint8_t *bytes = data + 1;
    size_t left = size - 1;
    while (left > 0) {
        const ssize_t n = ::write(fd, bytes, left);
        if (n <= 0)
            break;
        bytes += n;
        left -= static_cast<size_t>(n);
    }
    const auto count = records::checkRecordFile("/proc/self/fd/" + std::to_string(fd), kind);
    // The header and the data records counted are the file's whole records; a record cut at its
    // end (by a crash) is no record.
    if (count && (size - 1) / records::recordSize(kind) != *count + 1)
        __builtin_trap();
    ::close(fd);
    return 0;
}
