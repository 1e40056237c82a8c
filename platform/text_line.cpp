/*
 * Lays the text out as one line, so that fallback fonts count, and rounds its height up to whole
 * pixels.
 */
#include "platform/text_line.h"

#include <QTextLayout>

#include <cmath>

namespace platform {

int lineHeight(const QFont &font, const QString &text)
{
    QTextLayout layout(text.isEmpty() ? QStringLiteral(" ") : text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return static_cast<int>(std::ceil(line.height()));
}

} // namespace platform
