// The font an element image's canvas starts with: size by the font-size index, face by the
// project language's font or the built-in face of the font style, italic and bold by that style.
#pragma once

#include <QFont>
#include <QStringList>

namespace project {
struct ProjectHeader;
}

namespace orvex {

// fontIndex is 0..15 as the element holds it; language is $8200.
QFont ElementCanvasFont(const project::ProjectHeader &header, int language, const QStringList &fontNames,
                        int fontIndex);

} // namespace orvex
