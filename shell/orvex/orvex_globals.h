// Orvex's process-wide values: they live for the whole process, as the rest of the program expects.
#pragma once

#include "platform/interface_language.h"

#include <QImage>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>

namespace orvex {

enum class StartMode : int32_t { Simulation = 0, Panel = 1, Client = 2 };

struct Globals {
    int instanceNumber = 0;
    int32_t startMode = 1;          // registry value Flag
    bool chineseUI = false;         // registry value Chinese
    uint8_t currentAccessLevel = 255;
    bool passwordManagementOn = true;
    QString systemFolder;           // no trailing separator
    QString runFolder;              // no trailing separator
    QString dataFolder;             // with a trailing separator
    std::array<QImage, 21> libraryPictures;
    std::atomic<bool> receiverIdle{true};
    bool forcedClose = false;
    int32_t CurrentScreen = 0;      // the shown screen; above 240 built-in; set by every load
    int32_t voiceDeviceCount = 0;
    QString DbBuckupText;           // the table description the database backup form works on

    StartMode mode() const { return static_cast<StartMode>(startMode); }
};

Globals &globals();

// The Chinese or the English text of a message, after the interface language.
inline QString uiText(const QString &chinese, const QString &english)
{
    return globals().chineseUI ? chinese : english;
}

// The interface language for a library that words its own texts.
inline platform::Language uiLanguage()
{
    return platform::languageOf(globals().chineseUI);
}

} // namespace orvex
