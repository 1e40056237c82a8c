// Where an input panel stands on the screen: where the form first puts it, moved off the field it
// edits when the screen has room beside that field.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace entry_dialogs {

// The panel's first place: centred across the screen, 100 pixels above its middle.
QPoint CentredPlace(QSize panel, QRect screen);

// The panel of this size at `first`, moved when it would cover the field (screen coordinates):
// below the field, else above it, else right of it, else left of it, each only where the whole
// panel stays on the screen; with no such room it stays at `first`. An empty field moves nothing.
QPoint PlaceOffField(QSize panel, QPoint first, QRect field, QRect screen);

// A key's size: the size the form was drawn with, or what its caption's text needs at the
// desktop's font with the button's rim around it, whichever is larger each way.
inline QSize KeySize(QSize drawn, QSize captionText) { return drawn.expandedTo(captionText + QSize(16, 12)); }

// The dynamic property an opener sets on a panel before it shows it: the field's rectangle in
// screen coordinates.
inline constexpr char kFieldProperty[] = "fieldRect";

} // namespace entry_dialogs
