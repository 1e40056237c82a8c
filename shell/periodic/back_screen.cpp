#include "shell/periodic/back_screen.h"

#include <utility>

namespace periodic {

void NoteShown(BackHistory &history, int32_t screen)
{
    if (screen > 0 && screen <= kLastProjectScreen)
        history.projectScreen = screen;
}

void GoBack(ScreenNumbers &screens, const BackHistory &history)
{
    // Swapping among built-in screens would bounce between two of them for ever: the system menu
    // and the settings it opened.
    if (screens.CurrentScreen > kLastProjectScreen && history.projectScreen > 0) {
        screens.PreviousScreen = screens.CurrentScreen;
        screens.CurrentScreen = history.projectScreen;
        return;
    }
    std::swap(screens.CurrentScreen, screens.PreviousScreen);
}

} // namespace periodic
