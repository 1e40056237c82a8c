// Key sequences for the text keyboard's tests, written as blank-separated steps:
//   t:abc    press, for each character, the button of the current page that shows it
//   c3       candidate button 3        prev / more   the pinyin page's arrow keys
//   sp del clr next                    the space, delete, clear and page keys
//   caret2   the operator puts the caret after the second character
//   =text    the operator types the whole entry line
// Each press's speech is collected, in order.
#pragma once

#include "screen_runtime/text_keyboard/key_pages.h"
#include "screen_runtime/text_keyboard/keyboard_state.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace keyboard_steps {

inline int buttonShowing(const text_keyboard::Keyboard &k, const QString &caption)
{
    for (int n = 1; n <= text_keyboard::kKeyCount; ++n) {
        if (k.shownCaption(n) == caption)
            return n;
    }
    return 0;
}

inline QStringList run(text_keyboard::Keyboard &k, const std::string &steps)
{
    QStringList spoken;
    std::istringstream in(steps);
    std::string step;
    while (in >> step) {
        if (step.starts_with("t:")) {
            for (QChar c : QString::fromUtf8(step.substr(2))) {
                const int n = buttonShowing(k, QString(c));
                EXPECT_NE(n, 0) << "no button shows " << QString(c).toStdString() << " on page " << k.page();
                spoken << k.pressKey(n);
            }
        } else if (step.size() == 2 && step[0] == 'c') {
            spoken << k.pressKey(step[1] - '0');
        } else if (step == "prev") {
            spoken << k.pressKey(text_keyboard::kPreviousCandidates);
        } else if (step == "more") {
            spoken << k.pressKey(text_keyboard::kNextCandidates);
        } else if (step == "sp") {
            spoken << k.pressSpace();
        } else if (step == "del") {
            spoken << k.pressDelete();
        } else if (step == "clr") {
            spoken << k.pressClear();
        } else if (step == "next") {
            spoken << k.pressNext();
        } else if (step.starts_with("caret")) {
            k.setCaret(std::stoi(step.substr(5)));
        } else if (step.starts_with("=")) {
            k.touchEntry();
            k.editEntry(QString::fromUtf8(step.substr(1)), 1000);
        } else {
            ADD_FAILURE() << "unknown step " << step;
        }
    }
    return spoken;
}

} // namespace keyboard_steps
