// The dialog's stored settings: six integers under HKEY_LOCAL_MACHINE Software\OPFolivo.
#pragma once

#include <cstdint>

namespace folivo {

inline constexpr char kSettingsKey[] = "Software\\OPFolivo";

// The controls the settings concern, as the form holds them. A choice is the list's item index,
// -1 for none; colours are platform colour values 0x00BBGGRR.
struct DialogState {
    int titleSize = 20;    // SpinEdit1, 6..99
    int dataSize = 12;     // SpinEdit2, 8..99
    int color01 = 0;       // screen print colour mode, 4 items
    int color02 = 0;       // list colour mode, 2 items
    int comboBox1 = 2;     // screen print grey levels, 3 items
    int32_t titleColor = 0;   // Panel1's font colour
    int32_t dataColor = 0;    // Panel2's font colour
};

// The spin boxes and lists keep a value they cannot show out of their range: a size is pulled
// into it, a choice past the items is no choice.
int spinValue(int value, int minimum, int maximum);
int listChoice(int value, int itemCount);

enum class SettingsLoad {
    Applied,         // read (as far as the values went) and to be stored at the end
    CreateFailed,    // the key could not be made: neither applied nor stored this run
};

// Reads the values in their order onto state; the first missing one ends the reading, the later
// controls keep what they have. A missing key is created.
SettingsLoad applyStoredSettings(DialogState &state);

// Only after applyStoredSettings gave Applied, and only while the key exists. False when a value
// could not be written.
bool storeSettings(const DialogState &state);

// DataColorModel packs both colour lists: Color01 + 256 * Color02, read back with truncating
// division, so the no-choice pair (-1, -1) is stored as -257 and reads back as (-1, -1).
int packColorModel(int color01, int color02);
void unpackColorModel(int value, int &color01, int &color02);

} // namespace folivo
