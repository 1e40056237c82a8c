#include "record_viewer/record_view/display_format.h"

#include <bit>
#include <cmath>
#include <charconv>

namespace dabrin {

namespace {

uint32_t joined(uint16_t first, uint16_t second)
{
    return static_cast<uint32_t>(second) << 16 | first;
}

QString wideText(uint32_t v, DisplayFormat format)
{
    switch (format) {
    case DisplayFormat::Signed32:
        return QString::number(static_cast<int32_t>(v));
    case DisplayFormat::Hex32:
        return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
    case DisplayFormat::Float32:
        return singleText(std::bit_cast<float>(v));
    default:
        return {};
    }
}

// Free of the C locale, which a desktop in a language with a decimal comma sets for the program.
QString charsText(double value, std::chars_format format)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, format, 6);
    return QString::fromLatin1(text, result.ptr - text);
}

// Past seven integer digits the fixed form would claim digits it does not have.
QString exponentText(double value)
{
    const QString s = charsText(value, std::chars_format::scientific).toUpper();
    const qsizetype e = s.indexOf(QLatin1Char('E'));
    const QString mantissa = s.left(e + 2);   // through the exponent's sign
    const QString digits = s.mid(e + 2);
    return mantissa + digits.rightJustified(3, QLatin1Char('0'));
}

} // namespace

QStringList displayFormatNames()
{
    return {QStringLiteral("16bit Unsigned"), QStringLiteral("16bit Signed"), QStringLiteral("32bit Signed"),
            QStringLiteral("32bit HEX"), QStringLiteral("32bit Float")};
}

std::optional<DisplayFormat> displayFormatAt(int index)
{
    if (index < 0 || index >= kDisplayFormats)
        return std::nullopt;
    return static_cast<DisplayFormat>(index);
}

bool isWide(DisplayFormat format)
{
    return format != DisplayFormat::Unsigned16 && format != DisplayFormat::Signed16;
}

int valueColumnCount(DisplayFormat format)
{
    return isWide(format) ? kRecordWords / 2 : kRecordWords;
}

QStringList formatWords(const RecordWords &words, DisplayFormat format)
{
    QStringList texts;
    if (!isWide(format)) {
        for (const uint16_t w : words)
            texts << (format == DisplayFormat::Signed16 ? QString::number(static_cast<int16_t>(w))
                                                        : QString::number(w));
        return texts;
    }
    for (size_t i = 0; i + 1 < words.size(); i += 2)
        texts << wideText(joined(words[i], words[i + 1]), format);
    return texts;
}

QString singleText(float value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0.0");
    const auto exact = static_cast<double>(value);
    if (std::fabs(exact) >= 9999999.5)
        return exponentText(exact);
    // Seven significant digits, then six decimals. Each is one rounding of the single's exact
    // value: below 1 the six decimals come before the seventh digit and are the only rounding;
    // from 1 up the seventh digit comes first, and the digits past it are zeros.
    const QString seven = charsText(exact, std::chars_format::scientific);
    const bool belowOne = seven.contains(QStringLiteral("e-"));
    QString s = charsText(belowOne ? exact : seven.toDouble(), std::chars_format::fixed);
    if (s.startsWith(QLatin1Char('-')) && s.mid(1) == QStringLiteral("0.000000"))
        s.remove(0, 1);
    return s;
}

std::optional<uint16_t> wordFromText(const QString &text)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok, 10);
    if (!ok || n < -32768 || n > 65535)
        return std::nullopt;
    return static_cast<uint16_t>(n);
}

std::optional<int64_t> valueFromText(const QString &text)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

} // namespace dabrin
