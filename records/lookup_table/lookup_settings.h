// The lookup table's settings of Orvex.ini section Configure, held within what the form offers.
#pragma once

#include <QString>

#include <array>

namespace lookup {

enum class Direction { TextToNumber = 0, NumberToText = 1 };
enum class NumberWidth { Bits16 = 0, Bits32 = 1 };
enum class LookupMode { OnRequest = 0, Automatic = 1 };

// Addresses name registers of word area 1; the form offers 0..8199.
inline constexpr int kInternalArea = 1;
inline constexpr int kHighestAddress = 8199;
inline constexpr int kLengthChoices = 10;   // "2字符" .. "20字符"

struct LookupSettings {
    std::array<QString, 3> columns;   // XLS_C1..3: the workbook columns of ID, N0 and N1
    Direction direction = Direction::TextToNumber;
    int sourceId = 1;                 // SQLsourceID: the text's first register
    int sourceLength = 1;             // SQLsourceLn: index i means 2 x (i + 1) characters
    int outId = 1;                    // SQLoutID: the number's register
    NumberWidth outWidth = NumberWidth::Bits32;
    LookupMode mode = LookupMode::OnRequest;

    int textLength() const { return 2 * sourceLength + 2; }
};

// The raw integers of Orvex.ini, each brought into the range of its control: an address past
// 8199 or below 0 is clamped rather than reaching registers the table does not own.
LookupSettings settingsFromIni(const std::array<QString, 3> &columns, int direction, int sourceId, int sourceLength,
                               int outId, int outLength, int mode);

} // namespace lookup
