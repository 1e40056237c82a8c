// Where 返回 goes: on a project screen to the screen before it, on a built-in screen back to the
// project's screen the operator opened the system screens from.
#pragma once

#include "shell/periodic/screen_switch.h"

#include <cstdint>

namespace periodic {

// Screens above this number are the built-in system screens.
inline constexpr int32_t kLastProjectScreen = 240;

// The last project screen shown; the built-in screens pass the operator among themselves without
// losing it.
struct BackHistory {
    int32_t projectScreen = 0;
};

// Every screen that was shown is noted, after it was decoded.
void NoteShown(BackHistory &history, int32_t screen);

// The back function (system function 0, number 65530). From a built-in screen the operator
// returns to the project; on a project screen the shown and the previous screen change places.
void GoBack(ScreenNumbers &screens, const BackHistory &history);

} // namespace periodic
