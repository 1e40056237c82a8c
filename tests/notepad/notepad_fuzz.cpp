// A notepad file of any bytes: decoded by its mark, then encoded and decoded again unchanged.
#include "screen_runtime/notepad/notepad_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString text = notepad::DecodeNotepadText(bytes);
    if (notepad::DecodeNotepadText(notepad::EncodeNotepadText(text)) != text)
        std::abort();
    return 0;
}
