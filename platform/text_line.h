// How tall one line of a text is as drawn: a Chinese text is drawn in a fallback font whose line
// is taller than the window font's own (WenQuanYi Micro Hei 1 px, Noto Sans CJK 4 px at 9 pt), so
// QFontMetrics of the window font measures the Latin line only.
#pragma once

#include <QFont>
#include <QString>

namespace platform {

// The height of the line of text laid out in font, every fallback font it draws with included.
int lineHeight(const QFont &font, const QString &text);

// A line of Latin and Chinese text: the tallest line a window in either language shows.
inline const QString kBothScriptsLine = QStringLiteral("Ag 就绪");

} // namespace platform
