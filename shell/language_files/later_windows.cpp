/*
 * Holds one list of lines in a function-local static: keepForLaterWindows replaces it,
 * wordLaterWindow picks out one window's lines and passes them to applyFormTexts.
 */
#include "shell/language_files/later_windows.h"

#include <QObject>

namespace language_files {

namespace {

std::vector<TextLine> &laterWindowTexts()
{
    static std::vector<TextLine> lines;
    return lines;
}

} // namespace

void keepForLaterWindows(std::vector<TextLine> lines)
{
    laterWindowTexts() = std::move(lines);
}

ApplyResult wordLaterWindow(QObject *window)
{
    if (window == nullptr || window->objectName().isEmpty())
        return {};
    // The dot keeps similar names apart: for Form1, "Form1.Caption" matches and "Form10.Caption"
    // does not.
    const QString prefix = window->objectName() + QLatin1Char('.');
    std::vector<TextLine> own;
    for (const TextLine &line : laterWindowTexts())
        if (line.path.startsWith(prefix))
            own.push_back(line);
    if (own.empty())
        return {};
    return applyFormTexts(own, FormList{window});
}

} // namespace language_files
