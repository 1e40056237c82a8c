// Fuzz entry point of what a load reads from a project's members: the input is taken as GUI.bin
// (image assembly, the header, the start screen), as a text list and as a macro file.
#include "screen_model/project_constants.h"
#include "screen_model/screen_model.h"
#include "shell/loading/builtin_screens.h"
#include "shell/loading/macro_slots.h"
#include "shell/loading/project_image.h"
#include "shell/loading/text_lists.h"
#include "shell/project/project_header.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace {

// Feeds one input to the loader's readers and traps as soon as a rule about their results is
// broken, which the fuzzer records as a crash. The bytes are first taken as GUI.bin and followed
// through assembly, header and start screen, then as a text list and as a macro file. The language
// count found in the header, or 0 if the input was refused, goes on into the alarm checks.
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// A refusal is a valid outcome at each stage, so it returns 0 and the text and macro readers still
// get the input.
int asGuiBin(std::span<const uint8_t> input)
{
    const auto image = project::AssembleProjectImage(input, project::builtin::BuiltinScreenRecords(), platform::Language::Chinese);
    if (!image)
        return 0;
    check(image->size() <= project::kProjectImageCapacity);
    check(image->size() == input.size() + project::builtin::BuiltinScreenRecords().size());
    // first() needs at least kHeaderSize bytes, which an accepted image has, as GUI.bin must be
    // longer than its header.
    const auto header = project::parseProjectHeader(std::span(*image).first(project::kHeaderSize));
    if (!header)
        return 0;
    check(header->screenSizeIndex() <= 15 && header->fontTableStart <= 6 && header->extraLanguageCount <= 2);
    // Made by the first input that gets this far, then reused by later ones.
    static const auto model = std::make_unique<screen_model::ScreenModel>();
    const auto decoded = screen_model::DecodeScreen(*model, *image, header->startScreen,
                                                    {.ExtraLanguages = header->extraLanguageCount});
    if (decoded)
        check(decoded->DecodeCursor <= image->size());
    return header->extraLanguageCount;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::span<const uint8_t> input(data, size);
    const int extra = asGuiBin(input);
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QStringList lines = project::ReadTextList(bytes);
    const int count = project::AlarmTextCount(lines.size(), extra);
    // Together these two lines say that count is the line count divided by 2 + extra, rounded up.
    // For 7 lines and no extra language it is 4, since 4 * 2 covers 7 and 3 * 2 does not.
    check(static_cast<qsizetype>(count) * (2 + extra) >= lines.size());
    check(count == 0 || static_cast<qsizetype>(count - 1) * (2 + extra) < lines.size());
    // Holds whatever count the bytes declare, and also when they are too few to declare one.
    check(project::DeclaredMacroCount(bytes) <= project::kMacroSlotCapacity);
    return 0;
}
