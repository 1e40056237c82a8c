// Lists and number boxes of the server's pages change on the mouse wheel only once they have the
// focus, so that scrolling a page over them never changes a link's baud rate by accident.
#pragma once

class QWidget;

namespace merlo {

// For every list and number box under root as it stands; the wheel over an unfocused one scrolls
// what holds it instead.
void wheelChangesOnlyWithFocus(QWidget *root);

} // namespace merlo
