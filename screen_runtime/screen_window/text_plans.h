// What each text kind draws: its background, its text by the project language and the steps in
// which it differs from the shared text element drawing. Pure functions of the element and the
// values the renderer hands them, so that tests read the drawing without a window.
#pragma once

#include "screen_runtime/drawing/date_text.h"
#include "screen_runtime/screen_window/text_element.h"

#include <QStringList>

#include <cstdint>
#include <optional>
#include <string_view>

namespace screen_model {
struct TextTable;
}

namespace orvex {

// Static text (kind 1). tag is the state of its condition bit; memo the current language's
// Language3 or Language4 memo.
TextElementDrawing StaticTextDrawing(const screen_model::ElementTable &e, size_t s, int32_t tag,
                                     const TextSetting &setting, const QStringList &memo);
// With Opt3 = 1 the static text is visible exactly while its bit is set; otherwise no change.
std::optional<bool> StaticTextVisibility(const screen_model::ElementTable &e, size_t s, int32_t tag);

// Numeric display (kind 2) of the cached value bits.
TextElementDrawing NumericDisplayDrawing(const screen_model::ElementTable &e, size_t s, uint32_t bits, bool enabled,
                                         const TextSetting &setting);

// State text (kind 7) of the register value, its items in the slot's block of the text table.
TextElementDrawing StateTextDrawing(const screen_model::ElementTable &e, size_t s, uint16_t value, bool enabled,
                                    const screen_model::TextTable &table, const TextSetting &setting,
                                    const QStringList &memo);
// The text table entry of item i (from 0) of project language 1 (language 0) or 2 (1) of a state
// text's slot; none when the slot owns no block, the item is past the slot's 100 (or 20) items,
// or the entry lies past the table.
std::optional<int> StateTextEntry(int slot, int language, int item);

// Character string (kind 9): the hint the refresh pass set.
TextElementDrawing CharStringDrawing(const screen_model::ElementTable &e, size_t s, std::string_view hint,
                                     const TextSetting &setting);

// Date or time (kinds 10 and 11) for that clock reading.
TextElementDrawing DateTimeDrawing(const screen_model::ElementTable &e, size_t s, const drawing::ClockReading &clock,
                                   const TextSetting &setting);

// Letter mask (kind 31); its letters are also what the renderer stores into Text1.
TextElementDrawing MonogramDrawing(const screen_model::ElementTable &e, size_t s, uint32_t mask,
                                   const TextSetting &setting);

} // namespace orvex
