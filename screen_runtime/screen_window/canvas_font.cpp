/*
 * Builds the font an element's canvas starts with. The index picks the size and, through the
 * header's style bytes, italic and bold; the face is the project language's font where one is set,
 * else the built-in face of the style.
 */
#include "screen_runtime/screen_window/canvas_font.h"

#include "screen_model/font_steps.h"
#include "shell/project/project_header.h"

namespace orvex {

namespace {

const char *const kBuiltinFontFaces[] = {"宋体", "方正大黑简体", "方正水柱简体", "方正水柱简体"};

} // namespace

uint8_t FontStyleOf(const project::ProjectHeader &header, int fontIndex)
{
    // With fontTableStart 4, index 3 reads entry 3 + 6 - 4 = 5. With start 8, index 1 gives -1,
    // which the check below turns into style 0.
    const int entry = screen_model::ClampFontIndex(fontIndex) + 6 - header.fontTableStart;
    if (entry < 0 || entry >= static_cast<int>(header.fontStyles.size()))
        return 0;
    return header.fontStyles[static_cast<size_t>(entry)];
}

QString BuiltinFontFace(uint8_t style)
{
    // Style 0x32 has nibble 2, the third face; nibble 7 would run past the array, so it takes face
    // 0.
    return QString::fromUtf8(kBuiltinFontFaces[(style & 15) < 4 ? style & 15 : 0]);
}

QFont StyledFont(const project::ProjectHeader &header, int fontIndex, const QString &face)
{
    const int index = screen_model::ClampFontIndex(fontIndex);
    const uint8_t style = FontStyleOf(header, index);
    QFont font;
    font.setFamily(face);
    const int size = screen_model::FontStepsFor(header.fontTableStart).FontSizes[static_cast<size_t>(index)];
    // Qt rejects point sizes of 0 or less, so such a step becomes 9.
    font.setPointSize(size > 0 ? size : 9);
    font.setItalic((style & 0x10) != 0);
    font.setBold((style & 0x20) != 0);
    return font;
}

QFont ElementCanvasFont(const project::ProjectHeader &header, int language, const QStringList &fontNames,
                        int fontIndex)
{
    // A language outside 0..3 counts as 0, no language font, and the style picks the face.
    const int languageFont = language >= 0 && language < 4 ? header.languageFontIndex[static_cast<size_t>(language)] : 0;
    // A language font the names do not hold falls back to the first face, not the style's.
    if (languageFont != 0)
        return StyledFont(header, fontIndex,
                          languageFont < fontNames.size() ? fontNames[languageFont] : BuiltinFontFace(0));
    return StyledFont(header, fontIndex, BuiltinFontFace(FontStyleOf(header, fontIndex)));
}

} // namespace orvex
