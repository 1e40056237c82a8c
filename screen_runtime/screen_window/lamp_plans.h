// What the bit lamp and the function key draw, worked out from the element and the values the
// renderer hands over, so that tests read the drawing without a window.
#pragma once

#include "screen_runtime/screen_window/text_element.h"

#include <QColor>
#include <QRect>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvex {

// A text drawn at a point; with a background colour the text's cell is filled in it first.
struct CanvasText {
    ElementText text;
    QPoint origin;
    QColor colour;
    std::optional<QColor> background;
};

enum class LampShape { Ellipse, Rectangle, Text, Picture, None };

// One lamp of the element: its rectangle (l, t, r, b as left, top, r - l wide, b - t high).
struct LampCell {
    QRect rect;
    bool on = false;
    QColor pen;
    QColor brush;
};

struct LampDrawing {
    LampShape shape = LampShape::None;
    std::vector<LampCell> cells;        // ellipses and rectangles; one for the text lamp
    std::optional<CanvasText> text;     // the text lamp
    int fontIndex = 0;                  // of the text lamp, from Flags
    int64_t picture = 0;                // of the picture lamp
};

// Bit lamp (kind 3) for the state bits of its Tag.
LampDrawing LampPlan(const screen_model::ElementTable &e, size_t s, int32_t tag, const project::ProjectHeader &header);

// The decimal number a picture lamp's text names; 6 when the text is not one.
int64_t LampPictureNumber(std::string_view text);

struct FunKeyDrawing {
    TextElementDrawing base;     // fill, text, pThinColor, transparency and outline
    bool gradient = false;       // frame mode 3: mode 2 from the background to white
    std::optional<int> picture;  // Flags bit 6: the picture file stretched over the key
    bool raisedRim = false;      // frame modes 2 and above
};

// Function key (kind 8). memo is the current language's Language3 or Language4 memo.
FunKeyDrawing FunKeyPlan(const screen_model::ElementTable &e, size_t s, const TextSetting &setting,
                         const QStringList &memo);

} // namespace orvex
