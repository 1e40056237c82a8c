// The window messages through which the client side hands work to the main window.
#pragma once

namespace merlo {

enum ServerMessage : int {
    WM_TRAYNOTIFY = 1025,   // LParam: the mouse message
    WM_HIDEMAIN = 2012,
    WM_NEWCLIENT = 2013,    // WParam: the registered connection
    WM_LINK1OPEN = 2014,
    WM_LINK1CLOSE = 2015,
    WM_LINK2OPEN = 2016,
    WM_LINK2CLOSE = 2017,
    WM_SCHEME1 = 2018,
    WM_SCHEME2 = 2019,
    WM_BITWRITE = 2021,     // WParam: area + 256 x count + 65536 x the writing connection; LParam: address + 65536 x the bit's value word
    WM_METERSOPEN = 2022,
    WM_METERSCLOSE = 2023,
    WM_METERSCLEAR = 2024,
    WM_RELOADDAT = 2025,
};

// The mouse messages the tray icon reports in WM_TRAYNOTIFY.
inline constexpr int kTrayLeftDoubleClick = 515;
inline constexpr int kTrayRightButtonDown = 516;

} // namespace merlo
