// Builds GUI.bin images for tests: a project header with the fields the programs read, screen
// records and element records of every kind. Written from the record formats alone, so that a
// misreading in the decoder and one here do not hide each other.
#pragma once

#include "tests/support/project_builder/element_records.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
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

struct Project {
    uint8_t extraLanguageCount = 0;        // header byte 102
    uint8_t fontTableStart = 0;            // header byte 36
    uint8_t startScreen = 1;               // header byte 21
    std::vector<Screen> screens{};
    // Screens above 240, which the loader appends behind GUI.bin; they carry no lang-3/4 fields.
    std::vector<Screen> builtinScreens{};
};

// Count bytes that add up to n: 255 per byte from the first on.
std::array<uint8_t, 50> CountBytesFor(int n);

// The screen record; its elements written for a project with that many extra languages.
std::vector<uint8_t> EncodeScreen(const Screen &screen, int extraLanguages);

// GUI.bin as the designer stores it: the header, then the screens, with the first marker byte
// lowered by the marker offset.
std::vector<uint8_t> GuiBin(const Project &project);

// The project image as the loader leaves it: GUI.bin with the marker offset added back, then the
// built-in screens.
std::vector<uint8_t> LoadedImage(const Project &project);

} // namespace project_builder
