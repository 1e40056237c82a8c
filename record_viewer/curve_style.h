// What the curve window's form and its drawing both read: the settings panel's height, the stored
// colours and the pen styles the line lists offer.
#pragma once

#include <QColor>
#include <Qt>

#include <cstdint>

namespace dabrin {

inline constexpr int kPanelHeight = 147;

// The pen styles in the order of the line lists: the stored item is the index.
inline constexpr Qt::PenStyle kPenStyles[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine,  Qt::DashDotLine,
                                              Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
inline constexpr int kPenStyleCount = 7;

// An item out of the list's range draws solid.
inline Qt::PenStyle penStyle(int item)
{
    return item >= 0 && item < kPenStyleCount ? kPenStyles[item] : Qt::SolidLine;
}

// A stored colour has no alpha byte; it is drawn opaque.
inline QColor toColor(uint32_t rgb)
{
    return QColor::fromRgb(static_cast<QRgb>(rgb | 0xFF000000u));
}

} // namespace dabrin
