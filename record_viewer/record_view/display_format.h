// The five ways a record buffer's ten words are shown in the grid.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace dabrin {

enum class DisplayFormat { Unsigned16 = 0, Signed16 = 1, Signed32 = 2, Hex32 = 3, Float32 = 4 };

inline constexpr int kDisplayFormats = 5;
inline constexpr int kRecordWords = 10;

using RecordWords = std::array<uint16_t, kRecordWords>;

// The item texts of the format choice, in item order.
QStringList displayFormatNames();
// nullopt for an index that names no format.
std::optional<DisplayFormat> displayFormatAt(int index);

bool isWide(DisplayFormat format);
// 10 for the 16-bit formats, 5 for the 32-bit ones.
int valueColumnCount(DisplayFormat format);

// The value texts of one record: words singly, or pairs whose second word is the high half.
QStringList formatWords(const RecordWords &words, DisplayFormat format);

// An IEEE single in fixed notation with 6 decimals, past seven integer digits in exponent form;
// "0.0" for what has no fixed form (not a number, infinities).
QString singleText(float value);

// A value as the SQLite record tables store it, decimal text, to its 16-bit word; nullopt when
// the text is no integer.
std::optional<uint16_t> wordFromText(const QString &text);
// Any decimal integer an SQLite column holds; nothing when the text is no number.
std::optional<int64_t> valueFromText(const QString &text);

} // namespace dabrin
