// The export request parser over any clipboard bytes.
#include "records/export_request/export_request_parse.h"

#include <cstddef>
#include <cstdint>

// Parses the fuzzer's bytes with a path rule that takes only paths of even length, so that taken
// and refused paths both occur. It then asks for lines just outside both ends and traps on too
// many columns.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto parsed = records::parseExportRequest(bytes, [](const QString &path) { return path.size() % 2 == 0; });
    if (parsed) {
        // Line numbers start at 1, so 0 and size + 1 are the two just outside the list.
        for (int n = 0; n <= parsed->lines.size() + 1; ++n)
            (void)parsed->line(n);
        if (parsed->columns.size() > records::kMaxExportColumns)
            __builtin_trap();
    }
    return 0;
}
