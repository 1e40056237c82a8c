// The element kinds of a screen record and which of them take the upper, list-kind slots.
#pragma once

#include <cstdint>

namespace screen_model {

enum ElementKind : uint8_t {
    ekNone = 0,
    ekText = 1,
    ekRegister = 2,
    ekLamp = 3,
    ekLSTrend = 4,
    ekVirgate = 5,
    ekBmp = 6,
    ekDText = 7,
    ekFunKey = 8,
    ekChText = 9,
    ekDate = 10,
    ekTime = 11,
    ekRecordTable = 12,
    ekRecipeTable = 13,
    ekAlarmHistoryTable = 14,
    ekActiveAlarmTable = 15,
    ekFlowBlock = 16,
    ekIgnored17 = 17,
    ekGif = 18,
    ekMemo = 19,
    ekRectangle = 20,
    ekSunkenBox = 21,
    ekRaisedBox = 22,
    ekGradientBox5 = 23,
    ekGradientBox6 = 24,
    ekScale = 25,
    ekEllipse = 26,
    ekLine = 27,
    ekConduit = 28,
    ekSSTrend = 29,
    ekXYTrend = 30,
    ekMonogram = 31,
    ekMeter = 32,
    ekGallopLamp = 33,
    ekBitManipulation = 34,
    ekGrid = 35,
    ekDrawLED = 36,
    ekHand = 37,
    ekStaticText = 38,
    ekTrackBar = 39,
    ekDropDownBox = 40,
    ekMultiStateSwitch = 41,
    ekMultiStateView = 42,
    ekAlarmMessage = 43,
    ekFan = 44,
    ekSound = 45,
    ekQRCode = 46,
};

inline constexpr int kLastKind = ekQRCode;

// List kinds own a region of the text table, so they are placed from slot 135 upward.
constexpr bool IsListKind(int kind)
{
    switch (kind) {
    case ekDText:
    case ekRecordTable:
    case ekRecipeTable:
    case ekAlarmHistoryTable:
    case ekActiveAlarmTable:
    case ekMemo:
    case ekGallopLamp:
    case ekDropDownBox:
    case ekMultiStateSwitch:
    case ekMultiStateView:
        return true;
    default:
        return false;
    }
}

// Table kinds address their column descriptors as (slot - 135) x 200 + n whatever the slot.
constexpr bool IsTableKind(int kind)
{
    return kind >= ekRecordTable && kind <= ekActiveAlarmTable;
}

} // namespace screen_model
