#include "screen_runtime/drawing/display_text.h"

#include "screen_runtime/numeric_keypad/decimal_text.h"

namespace drawing {

namespace {

constexpr int kMargin = 3;

} // namespace

std::optional<std::string> NumericDisplayText(const NumericDisplay &display, uint32_t bits, bool disabled)
{
    if (disabled)
        return std::string(9, '*');
    const auto value = ValueText(bits, display.width, display.isSigned, display.decimals);
    if (!value)
        return std::nullopt;
    std::string text = value->digits;
    const size_t keep = display.digits > 0 ? static_cast<size_t>(display.digits) : 0;
    if (text.size() > keep)
        text.erase(0, text.size() - keep);
    if (display.decimals == 0) {
        if (display.leadingZeros && text.size() < keep)
            text.insert(0, keep - text.size(), '0');
    } else {
        text = numeric_keypad::FormatDecimal(text, display.decimals);
    }
    if (value->negative)
        text.insert(0, 1, '-');
    if (display.hidden)
        text.assign(text.size(), '*');
    return text;
}

TextAlignment AlignmentOfStyle(uint32_t style)
{
    switch (style >> 4 & 15) {
    case 1:
        return TextAlignment::Centred;
    case 2:
        return TextAlignment::Right;
    default:
        return TextAlignment::Left;
    }
}

TextOrigin TextStart(int width, int height, int byteLength, int charWidth, int charHeight, TextAlignment alignment)
{
    // Both paths place a text by the width its bytes take in the code page: the wide path (the
    // texts of project languages 3 and 4) keeps its element's alignment too, where it once drew
    // every text at the left edge.
    TextOrigin origin{kMargin, (height - charHeight) / 2};
    const int64_t textWidth = static_cast<int64_t>(byteLength) * charWidth;
    if (alignment == TextAlignment::Centred)
        origin.x = static_cast<int>((width - textWidth) / 2);
    else if (alignment == TextAlignment::Right && textWidth <= width)
        origin.x = static_cast<int>(width - textWidth - kMargin);
    return origin;
}

} // namespace drawing
