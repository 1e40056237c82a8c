// The hints an operable element shows while the mouse is over it: a numeric element's range and
// the list of a state text's states.
#pragma once

#include "screen_model/element_table.h"
#include "screen_model/text_table.h"

#include <string>
#include <vector>

namespace registers {
class WordImage;
}

namespace operator_input {

// " 设定范围:\r\r min~max" in project language 1, " Set Range:\r\r min~max" in the others, the
// limits with the element's decimals. UTF-8.
std::string RangeHint(const screen_model::ElementTable &table, int slot, const registers::WordImage &words,
                      int projectLanguage);

// One state of a state text: its number and either its text from the text table (code-page
// bytes) or the line of the language-3 or language-4 list that holds it.
struct StateText {
    int number = 0;
    std::string text;
    int list = 0;   // 0: text; 3 or 4: line of that list
    int line = 0;   // 1-based
};

// The element's AreaFormat states, as many as its text region holds.
std::vector<StateText> StateTexts(const screen_model::ElementTable &table, const screen_model::TextTable &texts,
                                  int slot, int projectLanguage);

} // namespace operator_input
