// The shell's side of the input panels: what the keypads and entry dialogs read and speak through.
#pragma once

namespace orvex {

class KeypadSite;
class TextKeySite;
class EntryDialogSite;
class KeyPadSite;

// The shown screen, Orvex's word image, the loaded project's links and the main window's speech.
KeypadSite &shellKeypadSite();
// The same for the text keyboard, with the pinyin library.
TextKeySite &shellTextKeySite();
// The date and time entry's and the drop-down list's: the PC clock, the project languages and
// the text keyboard for free text.
EntryDialogSite &shellEntryDialogSite();
// The simulated key pad's: the shown screen's key table, the screen change and the main window.
KeyPadSite &shellKeyPadSite();

} // namespace orvex
