// Where the decoder puts a screen's properties in ScreenModel::ScreenStrings.
#pragma once

namespace screen_model {

// Indexes of ScreenStrings. The pop-up entries hold decimal text (ScreenPropertyNumber reads them);
// kIsPopUp holds "Y" for a pop-up screen, kPositionMode "0" for one placed at its left and top.
enum ScreenString : int {
    kTitle1 = 0,   // the title in the first project language
    kBackground = 5,
    kTitle2 = 8,   // the title in the second
    kIsPopUp = 100,
    kPositionMode = 101,
    kPopUpWidth = 102,
    kPopUpHeight = 103,
    kPopUpLeft = 104,
    kPopUpTop = 105,
    kTitleStyle = 106,
};

} // namespace screen_model
