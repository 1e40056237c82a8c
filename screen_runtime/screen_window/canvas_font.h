// The font an element image's canvas starts with: size by the font-size index, face by the
// project language's font or the built-in face of the font style, italic and bold by that style.
#pragma once

#include <QFont>
#include <QStringList>

#include <cstdint>

namespace project {
struct ProjectHeader;
}

namespace orvex {

// fontIndex is 0..15 as the element holds it; language is $8200.
QFont ElementCanvasFont(const project::ProjectHeader &header, int language, const QStringList &fontNames,
                        int fontIndex);

// The style byte of a font index, clamped as ClampFontIndex does: low nibble the built-in face,
// 0x10 italic, 0x20 bold. The header keeps 15 style bytes; an index past them (a font index high
// above the table's start) reads as style 0.
uint8_t FontStyleOf(const project::ProjectHeader &header, int fontIndex);
// The built-in face of the style's low nibble; the first face for a nibble past the four.
QString BuiltinFontFace(uint8_t style);
// The font of that face with the index's size and the style's italic and bold.
QFont StyledFont(const project::ProjectHeader &header, int fontIndex, const QString &face);

} // namespace orvex
