// Builds GUI.bin images for tests: a project header with the fields the programs read, screen
// records and element records of every kind. Written from the record formats alone, so that a
// misreading in the decoder and one here do not hide each other.
#pragma once

#include "tests/support/project_builder/element_records.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace project_builder {

struct PopUp {
    uint8_t positionMode = 0;
    uint16_t width = 0, height = 0, left = 0, top = 0;
    uint8_t titleStyle = 0;
};

struct Screen {
    uint8_t number = 1;
    // The 50 count bytes; by default they add up to the number of elements.
    std::optional<std::array<uint8_t, 50>> countBytes{};
    uint32_t background = 0;
    std::string title{};
    uint8_t popUpFlag = 0;                 // 1: pop-up screen, the pop-up fields follow
    PopUp popUp{};
    std::array<uint8_t, 40> keys{};
    std::vector<Element> elements{};
};

struct LinkHeader {
    uint8_t stationId = 0;
    uint8_t baudIndex = 0;
    uint8_t timeout = 0;                   // 10 ms units
    uint8_t parity = 0;
    uint8_t dataBits = 0;
    uint8_t stopBits = 0;
    uint8_t protocol = 0;                  // index into the protocol list
    uint16_t freeReceiveAddress = 0;
    uint8_t freeReceiveLength = 0;
};

// The header fields the screen records do not depend on (those three stand on Project).
struct Header {
    uint8_t screenModel = 0;               // byte 4
    uint8_t startLanguage = 0;             // byte 5
    LinkHeader link1{};                    // bytes 6..12, 64..66
    std::string superPassword{};           // bytes 13..20, up to 8 characters, zero-filled
    uint32_t hotColor = 0;                 // bytes 27..29
    uint8_t screenSwitchEnable = 0;        // byte 30
    uint8_t screenReportEnable = 0;        // byte 31
    uint16_t screenSwitchRegister = 0;     // bytes 32..33
    uint16_t screenReportRegister = 0;     // bytes 34..35
    LinkHeader link2{};                    // bytes 54..59 (57 and 58 packed in nibbles), 68..70
    uint8_t link2Enabled = 0;              // byte 60
    uint8_t idMode = 0;                    // byte 71
    uint8_t extendedFirstStation = 0;      // byte 72
    uint8_t extendedUnitIndex = 0;         // byte 73
    uint8_t alarmMode = 0;                 // byte 95
    uint16_t alarmAddress = 0;             // bytes 96..97
    uint8_t alarmPerBit = 0;               // byte 98
    uint8_t alarmCount = 0;                // byte 99
    uint8_t alarmSoundInterval = 0;        // byte 100
    std::array<uint8_t, 4> languageFontIndex{}; // bytes 103..106
    uint16_t width15 = 0, height15 = 0;    // bytes 109..112: screen size 15
    std::array<uint8_t, 15> fontStyles{};  // bytes 113..127
    // Written last, over everything else: a byte at its offset, for broken headers.
    std::vector<std::pair<size_t, uint8_t>> pokes{};
};

struct Project {
    uint8_t extraLanguageCount = 0;        // header byte 102
    uint8_t fontTableStart = 0;            // header byte 36
    uint8_t startScreen = 1;               // header byte 21
    Header header{};
    std::vector<Screen> screens{};
    // Screens above 240, which the loader appends behind GUI.bin; they carry no lang-3/4 fields.
    std::vector<Screen> builtinScreens{};
};

// Count bytes that add up to n: 255 per byte from the first on.
std::array<uint8_t, 50> CountBytesFor(int n);

// The screen record; its elements written for a project with that many extra languages.
std::vector<uint8_t> EncodeScreen(const Screen &screen, int extraLanguages);

// The 128 header bytes.
std::vector<uint8_t> HeaderBytes(const Project &project);

// GUI.bin as the designer stores it: the header, then the screens, with the first marker byte
// lowered by the marker offset.
std::vector<uint8_t> GuiBin(const Project &project);

// The project image as the loader leaves it: GUI.bin with the marker offset added back, then the
// built-in screens.
std::vector<uint8_t> LoadedImage(const Project &project);

} // namespace project_builder
