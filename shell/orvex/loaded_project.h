// The project Orvex has loaded: the project image and its header, the values taken from the
// header, the text lists and the macro files. It belongs to the load in place and is replaced with it.
#pragma once

#include "screen_model/font_steps.h"
#include "screen_model/screen_model.h"
#include "screen_model/screen_tables.h"
#include "shell/loading/macro_slots.h"
#include "shell/loading/super_password.h"
#include "shell/project/project_header.h"

#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace orvex {

struct LoadedProject {
    // GUI.bin followed by the built-in screen records; at most project::kProjectImageCapacity bytes.
    const std::vector<uint8_t> &image() const { return image_; }
    // Where each screen's record lies: made with the image, so a screen change never scans it.
    const screen_model::ScreenIndex &screens() const { return screens_; }
    // Every screen decoded with the image, so a screen change copies its tables.
    const screen_model::ScreenTables &screenTables() const { return tables_; }
    void setImage(std::vector<uint8_t> image);
    project::ProjectHeader header;
    bool loaded = false;

    // Kept for the design-source extraction; it can only be compared, never shown.
    project::SuperPassword SuperPassword;
    uint32_t HotStateColor = 0;       // ProjectColor of the header's hot colour
    uint8_t ExtraLanguages = 0;       // the decoder's working copy of the extra-language count
    std::array<uint8_t, 15> FontStyles{};
    screen_model::FontSteps fontSteps; // FontSizes, CharWidths, CharHeights from FontTableStart
    project::ScreenSize screenSize;   // the entry of the screen-size table the header picks

    // One text per line; Language3 and Language4 are numbered from 1 by the elements.
    QStringList Language3;
    QStringList Language4;
    QStringList AlarmString;
    int AlarmTextCount = 0;

    project::MacroSlotFiles macros;

private:
    std::vector<uint8_t> image_;
    screen_model::ScreenIndex screens_;
    screen_model::ScreenTables tables_;
};

// The project of the load in place (project_load.h).
LoadedProject &loadedProject();

} // namespace orvex
