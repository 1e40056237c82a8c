/*
 * Holds the reading steps that the kind readers share and the table that maps a kind number to its
 * reader. The readers take their fields one after another from a single input and fill the
 * context's element, so a step that consumes too few or too many bytes shifts everything after it.
 */
#include "screen_model/kinds/kind_reader.h"

#include "screen_model/element_kinds.h"
#include "screen_model/screen_model.h"

#include <array>

namespace screen_model {

bool KindContext::hasLang3() const { return settings.ExtraLanguages >= 1; }
bool KindContext::hasLang4() const { return settings.ExtraLanguages >= 2; }

// Without the language nothing is consumed, so the fallback leaves the next field in place.
uint32_t KindContext::lang3Line(uint32_t missing) { return hasLang3() ? u16() : missing; }
uint32_t KindContext::lang4Line(uint32_t missing) { return hasLang4() ? u16() : missing; }

void KindContext::readGeometry()
{
    e.Left = static_cast<uint16_t>(u16());
    e.Top = static_cast<uint16_t>(u16());
    e.Width = static_cast<uint16_t>(u16());
    e.Height = static_cast<uint16_t>(u16());
}

void KindContext::readCommonHead()
{
    readGeometry();
    e.BackColor = static_cast<int32_t>(u24());
    e.ForeColor = static_cast<int32_t>(u24());
}

namespace {

// The index is the kind itself, so order matters: slot 0 is empty, and kinds with the same layout
// repeat a reader, as ReadChText does at 9 and 31.
constexpr std::array<KindReader, kLastKind + 1> kReaders = {
    nullptr,
    ReadText, ReadRegister, ReadLamp, ReadLSTrend, ReadVirgate, ReadBmp, ReadDText, ReadFunKey,
    ReadChText, ReadDateTime, ReadDateTime, ReadRecordTable, ReadRecipeTable, ReadAlarmTable,
    ReadAlarmTable, ReadFlowBlock, ReadIgnored17, ReadGif, ReadMemo,
    ReadShape, ReadShape, ReadShape, ReadGradientBox, ReadGradientBox, ReadScale, ReadEllipse,
    ReadLine, ReadShape, ReadSSTrend, ReadXYTrend, ReadChText, ReadMeter, ReadGallopLamp,
    ReadBitManipulation, ReadGrid, ReadDrawLED, ReadHand, ReadStaticText, ReadTrackBar,
    ReadChoice, ReadChoice, ReadChoice, ReadAlarmMessage, ReadFan, ReadSound, ReadQRCode,
};

} // namespace

KindReader ReaderOfKind(int kind)
{
    // Checked before the cast, since a negative kind would turn into a huge index.
    if (kind < 1 || kind > kLastKind)
        return nullptr;
    return kReaders[static_cast<size_t>(kind)];
}

} // namespace screen_model
