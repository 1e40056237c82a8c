#include "screen_runtime/screen_window/canvas_font.h"

#include "screen_model/font_steps.h"
#include "shell/project/project_header.h"

namespace orvex {

namespace {

const char *const kBuiltinFontFaces[] = {"宋体", "方正大黑简体", "方正水柱简体", "方正水柱简体"};

// The header keeps 15 style bytes; an index past them (a font index high above the table's
// start) reads as style 0.
uint8_t fontStyle(const project::ProjectHeader &header, int fontIndex)
{
    const int entry = fontIndex + 6 - header.fontTableStart;
    if (entry < 0 || entry >= static_cast<int>(header.fontStyles.size()))
        return 0;
    return header.fontStyles[static_cast<size_t>(entry)];
}

} // namespace

QFont ElementCanvasFont(const project::ProjectHeader &header, int language, const QStringList &fontNames,
                        int fontIndex)
{
    const int index = screen_model::ClampFontIndex(fontIndex);
    const uint8_t style = fontStyle(header, index);
    const int languageFont = language >= 0 && language < 4 ? header.languageFontIndex[static_cast<size_t>(language)] : 0;

    QFont font;
    if (languageFont != 0 && languageFont < fontNames.size())
        font.setFamily(fontNames[languageFont]);
    else if (languageFont == 0 && (style & 15) < 4)
        font.setFamily(QString::fromUtf8(kBuiltinFontFaces[style & 15]));
    else
        font.setFamily(QString::fromUtf8(kBuiltinFontFaces[0]));
    const int size = screen_model::FontStepsFor(header.fontTableStart).FontSizes[static_cast<size_t>(index)];
    font.setPointSize(size > 0 ? size : 9);
    font.setItalic((style & 0x10) != 0);
    font.setBold((style & 0x20) != 0);
    return font;
}

} // namespace orvex
