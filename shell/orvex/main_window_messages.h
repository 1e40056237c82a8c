// The window messages that threads and forms post to Orvex's main window, by their numbers.
#pragma once

#include "shell/link_client/link_state.h"

namespace orvex {

// The receiver thread's messages are numbered where the link client posts them.
using link_client::WM_PORTFAILED;
using link_client::WM_SWITCHSCREEN;
using link_client::WM_TRANSFERDONE;

enum MainWindowMessage : int {
    WM_ALARMCOUNT = 205,       // WParam: records in the alarm history
    WM_FUNCKEY = 1029,         // WParam: function number of the released key
    WM_RECORDCOUNT = 52480,    // WParam: count, LParam: list index
    WM_MEMOTOOLONG = 55769,
    WM_SHOWPOPUP = 56026,
};

} // namespace orvex
