// The project header, bytes 0..127 of GUI.bin, and the tables its fields index.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace project {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// Entry 15 is taken from header bytes 109..112 at every load.
inline constexpr ScreenSize kDefaultScreenSize15{1426, 802};
std::array<ScreenSize, 16> screenSizeTable(ScreenSize size15 = kDefaultScreenSize15);

// The 26 PLC protocols, by the index that header bytes 12 and 59 hold.
inline constexpr int kProtocolCount = 26;
std::string_view protocolName(int index);

// Register counts per station in extended ID mode, by header byte 73.
inline constexpr std::array<int, 16> kExtendedIdUnits{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000,
                                                      2000, 4000, 8000, 10000, 20000, 30000};

struct LinkSettings {
    uint8_t stationId = 0;
    uint8_t baudIndex = 0;      // 0..11: 1200 .. 921600
    uint8_t timeout = 0;        // reply time-out in 10 ms units
    uint8_t parity = 0;         // 0 none, 1 odd, 2 even
    uint8_t dataBits = 0;       // data-bits index
    uint8_t stopBits = 0;       // stop-bits index
    uint8_t protocol = 0;       // index into the protocol list
    uint16_t freeReceiveAddress = 0; // L1_F_ID / L2_F_ID
    uint8_t freeReceiveLength = 0;
};

struct ProjectHeader {
    uint8_t screenModel = 0;          // byte 4 whole; bits 0..5 index the screen-size table
    uint8_t startLanguage = 0;
    LinkSettings link1;
    LinkSettings link2;
    bool link2Enabled = false;
    std::array<char, 8> superPassword{}; // guards the design-source extraction; never logged or shown
    uint8_t startScreen = 0;
    uint32_t hotColor = 0;            // 0x00BBGGRR
    bool screenSwitchEnable = false;
    bool screenReportEnable = false;
    uint16_t screenSwitchRegister = 0;
    uint16_t screenReportRegister = 0;
    uint8_t fontTableStart = 0;       // the font steps follow from it: screen_model::FontStepsFor
    uint8_t idMode = 0;
    uint8_t extendedFirstStation = 0;
    uint8_t extendedUnitIndex = 0;
    uint8_t alarmMode = 0;
    uint16_t alarmAddress = 0;
    uint8_t alarmPerBit = 0;
    uint8_t alarmCount = 0;
    uint8_t alarmSoundInterval = 0;
    uint8_t extraLanguageCount = 0;
    std::array<uint8_t, 4> languageFontIndex{};
    ScreenSize screenSize15;
    std::array<uint8_t, 15> fontStyles{};

    int screenSizeIndex() const { return screenModel & 63; }
    ScreenSize screenSize() const;    // the table entry of screenSizeIndex()
    // The instruments of the server are in use when the whole byte 4 is 12.
    bool instrumentsInUse() const { return screenModel == 12; }
};

struct HeaderError {
    size_t offset;             // the header byte at fault
    std::string text;          // English
    std::string chineseText;   // the same in Chinese
};

// Reads the 128 header bytes. A field that would index one of the tables past its end (screen
// size, font step, link 1 protocol, link 2 protocol when link 2 is used, extended-ID unit in
// extended ID mode, extra languages) is refused with its byte offset.
std::expected<ProjectHeader, HeaderError> parseProjectHeader(std::span<const uint8_t> bytes);

} // namespace project
