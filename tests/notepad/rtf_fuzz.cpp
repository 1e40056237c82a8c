// An .rtf file of any bytes: read or refused, never past its end, and no empty run kept.
#include "screen_runtime/notepad/rtf_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto runs = notepad::ReadRtfText(bytes, platform::Language::English);
    if (!runs) {
        if (runs.error().offset > size)
            std::abort();
        return 0;
    }
    for (const notepad::RtfRun &run : *runs) {
        if (run.text.isEmpty())
            std::abort();
    }
    return 0;
}
