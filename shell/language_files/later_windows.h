// The language file's texts for windows made after start, such as the display that every screen
// change makes anew: kept from the file last applied, for the program's life.
#pragma once

#include "shell/language_files/form_texts.h"

#include <vector>

class QObject;

namespace language_files {

// Replaces the kept lines with those of the file just applied. Main thread only.
void keepForLaterWindows(std::vector<TextLine> lines);
// Words a window made after start with the kept lines whose path begins with its name; nothing
// is kept before a file has been applied (a Chinese start keeps the designed texts).
ApplyResult wordLaterWindow(QObject *window);

} // namespace language_files
