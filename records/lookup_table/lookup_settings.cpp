/*
 * Turns the raw integers of the ini section into LookupSettings: addresses and the length index
 * are clamped, and a choice other than 1 falls to the enumerator of value 0.
 */
#include "records/lookup_table/lookup_settings.h"

#include <algorithm>

namespace lookup {

LookupSettings settingsFromIni(const std::array<QString, 3> &columns, int direction, int sourceId, int sourceLength,
                               int outId, int outLength, int mode)
{
    LookupSettings s;
    s.columns = columns;
    s.direction = direction == 1 ? Direction::NumberToText : Direction::TextToNumber;
    s.sourceId = std::clamp(sourceId, 0, kHighestAddress);
    // Index 9 is the highest, and textLength() makes 2 x 9 + 2 = 20 characters of it.
    s.sourceLength = std::clamp(sourceLength, 0, kLengthChoices - 1);
    s.outId = std::clamp(outId, 0, kHighestAddress);
    s.outWidth = outLength == 1 ? NumberWidth::Bits32 : NumberWidth::Bits16;
    s.mode = mode == 1 ? LookupMode::Automatic : LookupMode::OnRequest;
    return s;
}

} // namespace lookup
