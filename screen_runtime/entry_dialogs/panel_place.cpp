/*
 * Places an entry panel on the screen, centred or moved clear of the field being edited.
 */
#include "screen_runtime/entry_dialogs/panel_place.h"

#include <algorithm>
#include <array>

namespace entry_dialogs {

namespace {

constexpr int kGap = 4;   // between the field and the panel, so the field's frame stays visible

// The inner max keeps the upper bound from falling below the lower one, which std::clamp requires;
// a panel longer than the screen therefore starts at the screen's first edge.
int clampInto(int position, int length, int first, int extent)
{
    return std::clamp(position, first, std::max(first, first + extent - length));
}

} // namespace

QPoint CentredPlace(QSize panel, QRect screen)
{
    return {screen.left() + (screen.width() - panel.width()) / 2, screen.top() + (screen.height() - panel.height()) / 2 - 100};
}

// Keeps the first place unless it covers the field. Otherwise it tries below, above, right and
// left, taking the first spot that is wholly on screen; if none fits, the panel stays at first,
// over the field.
QPoint PlaceOffField(QSize panel, QPoint first, QRect field, QRect screen)
{
    if (field.isEmpty() || !QRect(first, panel).intersects(field))
        return first;
    const int acrossLeft = clampInto(field.center().x() - panel.width() / 2, panel.width(), screen.left(), screen.width());
    const int downTop = clampInto(field.center().y() - panel.height() / 2, panel.height(), screen.top(), screen.height());
    // QRect's bottom and right are the last pixels inside, hence the + 1.
    const std::array<QPoint, 4> tries = {
        QPoint(acrossLeft, field.bottom() + 1 + kGap),
        QPoint(acrossLeft, field.top() - kGap - panel.height()),
        QPoint(field.right() + 1 + kGap, downTop),
        QPoint(field.left() - kGap - panel.width(), downTop),
    };
    for (const QPoint &place : tries) {
        const QRect rect(place, panel);
        if (screen.contains(rect) && !rect.intersects(field))
            return place;
    }
    return first;
}

} // namespace entry_dialogs
