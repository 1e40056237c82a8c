// Any code text with any settings: the split always passes its own check, every piece stays
// inside the data, and encoding any one of them either succeeds or fails cleanly.

#include "screen_runtime/qr/code_preparation.h"
#include "screen_runtime/qr/code_split.h"
#include "screen_runtime/qr/symbol_encoder.h"
#include "screen_runtime/qr/symbol_listing.h"

#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr size_t kSettingsBytes = 5;
    if (size < kSettingsBytes)
        return 0;
    qr::SymbolSettings settings;
    settings.version = data[0] % 40 + 1;
    settings.level = static_cast<qr::ErrorLevel>(data[1] % 4);
    settings.emode = data[2] % 5 - 1;
    settings.masktype = data[3] % 9 - 1;
    settings.autoKanji = data[1] & 0x80 ? qr::AutoKanji::ShiftJisPairs : qr::AutoKanji::Never;
    const auto prepared = qr::prepareCode(std::span(data + kSettingsBytes, size - kSettingsBytes), data[2] & 0x80);

    qr::SplitLayout layout;
    layout.count = data[4] % 20 + 1;
    layout.mode = data[4] >> 6 == 1 ? 1 : data[4] >> 6 == 2 ? 2 : 0;
    qr::splitCode(prepared.bytes, layout);
    if (!qr::checkSplit(prepared.bytes, layout))
        std::abort();
    // Every piece is cut out; one, named by the mask byte's upper part, is encoded. Encoding all
    // twenty symbols of the largest version with every mask scored took a second for some inputs.
    const int chosen = data[3] / 9 % layout.count + 1;
    static qr::SymbolEncoder encoder;
    for (int s = 1; s <= layout.count; ++s) {
        const auto piece = qr::pieceOf(prepared.bytes, layout, s);
        if (s != chosen)
            continue;
        const auto encoded = encoder.encode(piece, settings, qr::appendFor(layout, s));
        if (encoded && encoded->masktypeR != (settings.masktype < 0 ? encoded->masktypeR : settings.masktype))
            std::abort();
    }
    return 0;
}
