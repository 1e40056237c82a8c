#include "screen_model/screen_model.h"

#include "screen_model/element_kinds.h"
#include "screen_model/field_reader.h"
#include "screen_model/font_steps.h"
#include "screen_model/kinds/kind_reader.h"
#include "screen_model/project_constants.h"
#include "screen_model/screen_head.h"
#include "screen_model/screen_strings.h"
#include "screen_model/slot_counters.h"

#include <charconv>

namespace screen_model {

namespace {

// Table kinds place their descriptors at (slot - 135) x 200 + n: above slot 149 that is another
// slot's region or past the table, so such an element is read and not kept.
constexpr int kLastTableSlot = 149;

void setNumber(ShortString<20> &into, uint32_t value)
{
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    into.assign({digits, static_cast<size_t>(result.ptr - digits)});
}

void clearModel(ScreenModel &model)
{
    model.ElementTable.Kind.fill(ekNone);
    for (int slot = kFirstListSlot; slot < kSlotCount; ++slot) {
        uint8_t &written = model.TextEntriesWritten[static_cast<size_t>(slot)];
        if (written != 0)
            ClearRegionEntries(model.TextTable, slot, written);
        written = 0;
    }
}

void applyHead(ScreenModel &model, const ScreenHead &head)
{
    auto &strings = model.ScreenStrings;
    setNumber(strings[kBackground], head.background);
    // "X;Y" is language 1 X and language 2 Y; without ";" the whole title is language 2's.
    const size_t split = head.title.find(';');
    if (split == std::string_view::npos) {
        strings[kTitle1].clear();
        strings[kTitle2].assign(head.title);
    } else {
        strings[kTitle1].assign(head.title.substr(0, split));
        strings[kTitle2].assign(head.title.substr(split + 1));
    }
    strings[kIsPopUp].assign(head.popUp ? "Y" : "N");
    if (head.popUp) {
        setNumber(strings[kPositionMode], head.popUp->positionMode);
        setNumber(strings[kPopUpWidth], head.popUp->width);
        setNumber(strings[kPopUpHeight], head.popUp->height);
        setNumber(strings[kPopUpLeft], head.popUp->left);
        setNumber(strings[kPopUpTop], head.popUp->top);
        setNumber(strings[kTitleStyle], head.popUp->titleStyle);
    }
    model.ScreenKeyTable = head.keys;
}

bool keepsElement(int kind, int slot)
{
    if (!IsStorableSlot(slot))
        return false;
    return !(IsTableKind(kind) && slot > kLastTableSlot);
}

DecodeError cutShortError(int screen, int index, int kind, size_t offset)
{
    return {DecodeFault::ElementCutShort, offset,
            "screen " + std::to_string(screen) + ": element " + std::to_string(index + 1) + " (kind "
                + std::to_string(kind) + ") at byte " + std::to_string(offset)
                + " is cut short by the end of the project image",
            "画面 " + std::to_string(screen) + ": 第 " + std::to_string(offset) + " 字节处的第 " + std::to_string(index + 1)
                + " 个元素 (类型 " + std::to_string(kind) + ") 被工程映像的结尾截断"};
}

// Reads one element into its slot. False when the image ended inside it; the slot is then
// emptied, so that no half-read element is ever shown.
bool readElement(ScreenModel &model, FieldReader &in, int kind, int slot, const DecodeSettings &settings)
{
    const KindReader reader = ReaderOfKind(kind);
    if (reader == nullptr)
        return true;
    const bool keep = keepsElement(kind, slot);
    // Every element starts from zeros, not from what the slot's previous tenant left: the pass
    // and the renderers read fields some records never set (a lamp's blink phase, the sound's
    // armed state), and a stale value there shows the wrong state for good.
    // Default-initialised, not value-initialised: the fields start at 0 and the texts empty,
    // without clearing the 140 bytes of text storage that no one reads past a text's length.
    ElementFields element;
    TextRegion texts = keep ? TextRegion(model.TextTable, slot, &model.TextEntriesWritten[static_cast<size_t>(slot)])
                            : TextRegion{};
    element.Kind = static_cast<uint8_t>(kind);
    KindContext context{in, element, texts, settings, static_cast<uint8_t>(kind)};
    reader(context);
    if (in.failed()) {
        if (keep) {
            StoreSlot(model.ElementTable, slot, ElementFields{});
            texts.clear();
        }
        return false;
    }
    if (keep)
        StoreSlot(model.ElementTable, slot, element);
    return true;
}

} // namespace

ScreenModel &OrvexScreenModel()
{
    static ScreenModel model;
    return model;
}

DecodeSettings SettingsFromHeader(std::span<const uint8_t> image)
{
    DecodeSettings settings;
    const uint8_t fontTableStart = image.size() > project::kFontTableStartByte ? image[project::kFontTableStartByte] : 0;
    settings.CharWidths = FontStepsFor(fontTableStart).CharWidths;
    if (image.size() > project::kExtraLanguageCountByte)
        settings.ExtraLanguages = image[project::kExtraLanguageCountByte];
    return settings;
}

std::expected<DecodedScreen, DecodeError> DecodeScreen(ScreenModel &model, std::span<const uint8_t> image,
                                                       int CurrentScreen, const DecodeSettings &settings)
{
    return DecodeScreen(model, image, ScreenIndex(image), CurrentScreen, settings);
}

std::expected<DecodedScreen, DecodeError> DecodeScreen(ScreenModel &model, std::span<const uint8_t> image,
                                                       const ScreenIndex &screens, int CurrentScreen,
                                                       const DecodeSettings &settings)
{
    // Built-in screens carry no lang-3/lang-4 fields.
    DecodeSettings effective = settings;
    if (CurrentScreen > project::kLastProjectScreen)
        effective.ExtraLanguages = 0;

    // An index of another image must not point the decoder into the middle of a record.
    const auto found = screens.find(CurrentScreen);
    if (!found || !IsScreenRecordAt(image, *found, CurrentScreen)) {
        return std::unexpected(DecodeError{DecodeFault::ScreenNotFound, image.size(),
                                           "screen " + std::to_string(CurrentScreen) + " is not in the project",
                                           "工程中没有画面 " + std::to_string(CurrentScreen)});
    }
    const auto head = ReadScreenHead(image, *found);
    if (!head)
        return std::unexpected(head.error());

    clearModel(model);
    applyHead(model, *head);

    DecodedScreen result;
    result.recordOffset = head->recordOffset;
    result.elementCount = head->elementCount;
    FieldReader in(image, head->elementsOffset);
    SlotCounters slots;
    for (int index = 0; index < head->elementCount; ++index) {
        const size_t offset = in.DecodeCursor();
        const auto kind = static_cast<int>(in.ReadField(1));
        if (in.failed() || !readElement(model, in, kind, slots.slotFor(kind), effective)) {
            result.cutShort = cutShortError(CurrentScreen, index, kind, offset);
            break;
        }
        slots.advance(kind);
        ++result.elementsRead;
    }
    model.CurrentSlot = slots.CurrentSlot;
    model.ListSlot = slots.ListSlot;
    result.DecodeCursor = in.DecodeCursor();
    return result;
}

} // namespace screen_model
