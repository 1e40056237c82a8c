// The text element drawing that the text kinds share: background and frame pen, the text on the
// wide or the code-page path, pThinColor, the transparency key, the outline and the sunken rim.
// The drawing is worked out first as a TextElementDrawing, which the tests read, then drawn.
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <string_view>

namespace project {
struct ProjectHeader;
}
namespace screen_model {
struct ElementTable;
}

namespace orvex {

class TTntImage;

// A text as the element draws it.
struct ElementText {
    QString text;
    int byteLength = 0;   // in the project code page: what places an aligned text
    bool wide = false;    // drawn by the wide path, which the platform's fonts draw whole
    friend bool operator==(const ElementText &, const ElementText &) = default;
};
// Bytes in the project code page (GBK).
ElementText CodePageText(std::string_view bytes);
// Already wide (the language memos), or element bytes that the wide path decodes from UTF-8.
ElementText WideText(const QString &text);
ElementText Utf8Text(std::string_view utf8);

// What a text renderer reads besides the element.
struct TextSetting {
    const project::ProjectHeader &header;
    int language = 0;           // $8200: 0..3 for languages 1 to 4
    bool fontOptimised = true;  // the main window's F6
    QColor fontColour;          // the canvas font colour the creation step set
    int width = 0;              // of the element image's bitmap
    int height = 0;
};

// Languages 3 and 4, and any language whose LanguageFontIndex is above 2, draw wide texts.
bool WideTextPath(const project::ProjectHeader &header, int language);
// An element text (Text1, Text2, ShortText, the text table) on the path of the current language.
ElementText ElementTextOnPath(std::string_view bytes, const TextSetting &setting);
// The static text's and the function key's own text by the project language: Text1, Text2, or
// for languages 3 and 4 the memo line numbered line3 or line4 from 1. Unlike the items' suffixes
// these numbers read 0 as no line: none then, and for a number past the memo.
std::optional<ElementText> LanguageText(const screen_model::ElementTable &e, size_t s, const TextSetting &setting,
                                        const QStringList &memo, int line3, int line4);

struct TextElementDrawing {
    int width = 0;
    int height = 0;
    QColor background;
    QColor fontColour;
    QColor framePen;
    std::optional<ElementText> text;   // none: no text is drawn
    QPoint origin;                     // of the text's top left
    bool failed = false;               // a step failed after the fill: nothing more is drawn
    bool thin = false;                 // pThinColor
    bool transparent = false;          // Flags bit 0
    QColor transparentKey;
    bool outline = true;
    bool sunkenRim = false;            // frame mode 2
};

// Step 1 with the background of the element's Hot state, and steps 4 to 7; no text yet.
TextElementDrawing StartTextElement(const screen_model::ElementTable &e, size_t s, const TextSetting &setting);
// Step 3: the text and its start by the element's alignment and font index.
void PlaceText(TextElementDrawing &d, const screen_model::ElementTable &e, size_t s, const TextSetting &setting,
               ElementText text);

// Draws it on the image's bitmap with the canvas font and sets the image's transparency.
void DrawTextElement(TTntImage &image, const TextElementDrawing &d);

} // namespace orvex
