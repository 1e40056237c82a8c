// The hand-off values of the screen runtime: one set for the process, shared by the main and the
// pop-up screen window, re-initialised by every screen window that is created.
#pragma once

#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace orvex {

class TOPDisplay;

struct ScreenRuntimeGlobals {
    std::vector<uint8_t> LineSlots;
    QPointer<TOPDisplay> PopupDisplay;
    QString CurrentImageName;
    QString TableHint;
    std::array<int32_t, 6> RecordListIndex{-1, -1, -1, -1, -1, -1};
    int32_t AlarmListIndex = -1;
    int32_t ActiveAlarmListIndex = -1;
};

ScreenRuntimeGlobals &runtimeGlobals();

} // namespace orvex
