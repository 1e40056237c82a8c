// The shell's side of the input panels: what the numeric keypad reads and speaks through.
#pragma once

namespace orvex {

class KeypadSite;

// The shown screen, Orvex's word image, the loaded project's links and the main window's speech.
KeypadSite &shellKeypadSite();

} // namespace orvex
