#include "screen_model/screen_model.h"
#include "screen_model/screen_tables.h"

#include "screen_model/element_kinds.h"
#include "screen_model/field_reader.h"
#include "screen_model/font_steps.h"
#include "screen_model/kinds/kind_reader.h"
#include "screen_model/project_constants.h"
#include "screen_model/screen_head.h"
#include "screen_model/screen_strings.h"
#include "screen_model/slot_counters.h"

#include <algorithm>
#include <bitset>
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
using StoredSlots = std::bitset<kSlotCount>;

bool readElement(ScreenModel &model, FieldReader &in, int kind, int slot, const DecodeSettings &settings,
                 StoredSlots &stored)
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
    if (keep)
        stored.set(static_cast<size_t>(slot));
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

DecodeError notFound(int screen, size_t imageSize)
{
    return {DecodeFault::ScreenNotFound, imageSize, "screen " + std::to_string(screen) + " is not in the project",
            "工程中没有画面 " + std::to_string(screen)};
}

std::expected<DecodedScreen, DecodeError> decode(ScreenModel &model, std::span<const uint8_t> image,
                                                 const ScreenIndex &screens, int CurrentScreen,
                                                 const DecodeSettings &settings, StoredSlots &stored);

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
    StoredSlots stored;
    return decode(model, image, screens, CurrentScreen, settings, stored);
}

namespace {

std::expected<DecodedScreen, DecodeError> decode(ScreenModel &model, std::span<const uint8_t> image,
                                                 const ScreenIndex &screens, int CurrentScreen,
                                                 const DecodeSettings &settings, StoredSlots &stored)
{
    // Built-in screens carry no lang-3/lang-4 fields.
    DecodeSettings effective = settings;
    if (CurrentScreen > project::kLastProjectScreen)
        effective.ExtraLanguages = 0;

    // An index of another image must not point the decoder into the middle of a record.
    const auto found = screens.find(CurrentScreen);
    if (!found || !IsScreenRecordAt(image, *found, CurrentScreen))
        return std::unexpected(notFound(CurrentScreen, image.size()));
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
        if (in.failed() || !readElement(model, in, kind, slots.slotFor(kind), effective, stored)) {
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

} // namespace

// What a decode left in the model, for one screen: the slots it stored (an element cut short
// among them, stored empty) as runs of the table it left, the text regions it wrote, and the head
// rather than the screen strings, so that the strings a head leaves alone stay as they were, as
// after a decode.
struct ScreenTables::Kept {
    std::expected<DecodedScreen, DecodeError> result;
    uint32_t background = 0;
    std::string title;
    std::optional<PopUpFields> popUp;
    std::array<uint8_t, 40> keys{};
    // The slots the decode stored, in runs, and their fields: memory in proportion to the
    // screen's elements, not a whole table for each screen.
    std::vector<SlotRun> runs;
    PackedSlots slots;
    std::array<uint8_t, kSlotCount> written{};     // as TextEntriesWritten counts them
    std::array<uint32_t, kSlotCount> textFrom{};   // into texts
    std::vector<char> texts;                       // packed
    int CurrentSlot = 0;
    int ListSlot = kFirstListSlot;
};

namespace {

std::shared_ptr<const ScreenTables::Kept> keep(const ScreenModel &model, const ScreenHead &head,
                                               std::expected<DecodedScreen, DecodeError> result,
                                               const StoredSlots &stored)
{
    auto kept = std::make_shared<ScreenTables::Kept>();
    kept->result = std::move(result);
    if (!kept->result)
        return kept;
    kept->background = head.background;
    kept->title = std::string(head.title);
    kept->popUp = head.popUp;
    kept->keys = head.keys;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (!stored.test(static_cast<size_t>(slot)))
            continue;
        if (!kept->runs.empty() && kept->runs.back().first + kept->runs.back().count == slot)
            ++kept->runs.back().count;
        else
            kept->runs.push_back({slot, 1});
    }
    kept->runs.shrink_to_fit();
    kept->slots = PackedSlots(model.ElementTable, kept->runs);
    for (int slot = kFirstListSlot; slot < kSlotCount; ++slot) {
        const auto s = static_cast<size_t>(slot);
        const int n = std::min<int>(model.TextEntriesWritten[s], RegionOf(slot).size);
        kept->written[s] = model.TextEntriesWritten[s];
        kept->textFrom[s] = static_cast<uint32_t>(kept->texts.size());
        if (n <= 0)
            continue;
        // A list writes its first language's items at the region's start and its second
        // language's from the middle: what lies between, mostly, is empty.
        PackTexts(kept->texts, std::span<const ShortString<30>>(model.TextTable.entries).subspan(static_cast<size_t>(RegionOf(slot).first), static_cast<size_t>(n)));
    }
    EndPackedTexts(kept->texts);
    kept->CurrentSlot = model.CurrentSlot;
    kept->ListSlot = model.ListSlot;
    return kept;
}

// The region entries the shown screen wrote and this one does not are emptied; the rest are
// overwritten by the kept ones, so nothing is cleared twice.
void copyRegions(ScreenModel &model, const ScreenTables::Kept &kept)
{
    for (int slot = kFirstListSlot; slot < kSlotCount; ++slot) {
        const auto s = static_cast<size_t>(slot);
        const uint8_t before = model.TextEntriesWritten[s];
        const uint8_t after = kept.written[s];
        if (before == 0 && after == 0)
            continue;
        const RegionPlace place = RegionOf(slot);
        const int n = std::min<int>(after, place.size);
        const int stale = std::min<int>(before, place.size);
        for (int i = n; i < stale; ++i)
            model.TextTable[place.first + i].clear();
        UnpackTexts(kept.texts.data() + kept.textFrom[s],
                    std::span(model.TextTable.entries).subspan(static_cast<size_t>(place.first), static_cast<size_t>(n)));
        model.TextEntriesWritten[s] = after;
    }
}

} // namespace

ScreenTables::ScreenTables(std::span<const uint8_t> image, const ScreenIndex &screens, const DecodeSettings &settings)
    : imageSize_(image.size())
{
    const auto scratch = std::make_unique<ScreenModel>();
    for (int screen = 0; screen < static_cast<int>(screens_.size()); ++screen) {
        const auto found = screens.find(screen);
        if (!found || !IsScreenRecordAt(image, *found, screen))
            continue;
        StoredSlots stored;
        auto result = decode(*scratch, image, screens, screen, settings, stored);
        const auto head = ReadScreenHead(image, *found);
        screens_[static_cast<size_t>(screen)] = keep(*scratch, head ? *head : ScreenHead{}, std::move(result), stored);
    }
}

std::expected<DecodedScreen, DecodeError> ScreenTables::Show(ScreenModel &model, int screen) const
{
    if (screen < 0 || screen >= static_cast<int>(screens_.size()) || !screens_[static_cast<size_t>(screen)])
        return std::unexpected(notFound(screen, imageSize_));
    const Kept &kept = *screens_[static_cast<size_t>(screen)];
    if (!kept.result)
        return kept.result;
    ScreenHead head;
    head.background = kept.background;
    head.title = kept.title;
    head.popUp = kept.popUp;
    head.keys = kept.keys;
    applyHead(model, head);
    model.ElementTable.Kind.fill(ekNone);
    kept.slots.put(model.ElementTable, kept.runs);
    copyRegions(model, kept);
    model.CurrentSlot = kept.CurrentSlot;
    model.ListSlot = kept.ListSlot;
    return kept.result;
}

size_t ScreenTables::bytes() const
{
    size_t total = sizeof(*this);
    for (const auto &kept : screens_) {
        if (!kept)
            continue;
        total += sizeof(Kept) + kept->title.capacity() + kept->runs.capacity() * sizeof(SlotRun) + kept->slots.bytes()
                 + kept->texts.capacity();
    }
    return total;
}

} // namespace screen_model
