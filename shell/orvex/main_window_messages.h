// The window messages that threads and forms post to Orvex's main window, by their numbers.
#pragma once

namespace orvex {

enum MainWindowMessage : int {
    WM_ALARMCOUNT = 205,       // WParam: records in the alarm history
    WM_FUNCKEY = 1029,         // WParam: function number of the released key
    WM_TRANSFERDONE = 51914,
    WM_SWITCHSCREEN = 52171,   // WParam: screen
    WM_RECORDCOUNT = 52480,    // WParam: count, LParam: list index
    WM_MEMOTOOLONG = 55769,
    WM_SHOWPOPUP = 56026,
    WM_PORTFAILED = 56283,     // WParam: serial port
};

} // namespace orvex
