/*
 * Builds a fixed list in which the element of kind k stands at index k - 1, so a new entry has to
 * keep the order. Kinds that share a record type appear once per kind, told apart by their kind
 * field. A common head and a common item list fill most of the records, and fields not named keep
 * their defaults.
 */
#include "tests/support/project_builder/samples.h"

namespace project_builder {

std::vector<Element> OneOfEachKind()
{
    const Head head{.left = 1, .top = 2, .width = 50, .height = 20, .background = 0xFFFFFF, .foreground = 0};
    // Shared by the state text and the three choices. Only the state-text writer puts the line
    // numbers out, and only with extra languages; the choice writer uses just the tags and texts.
    const std::vector<ListItem> items{{.text1 = "Off0001", .text2 = "Aus0001", .lines = {1, 2}},
                                      {.text1 = "On0002", .text2 = "Ein0002", .lines = {3, 4}}};
    RecordTableElement table;
    table.head = head;
    // Exactly 1 makes the writer include column zero, which is not part of the column count; the
    // two columns below are written with default fields.
    table.columnZeroFlag = 1;
    table.columns.resize(2);
    // The option values are chosen for the writers' branches. Text options 0x06 bring the
    // bound-word block, register option 0x01 the block length and note, lamp mode 0x0C both the
    // visibility bit and the two texts, and key flag 0x10 the register fields. The marquee has
    // four texts because its writer reads up to four, depending on the extra languages.
    return {
        TextElement{.head = head, .options = 0x06, .text1 = "Hello", .text2 = "Hallo", .lines = {1, 2}},
        RegisterElement{.head = head, .options = 0x01, .note = "n"},
        LampElement{.head = head, .mode = 0x0C, .offText = "0", .onText = "1"},
        RecordTrendElement{.trend = {.head = head}, .extraPens = true},
        BarElement{.head = head},
        PictureElement{.box = {1, 2, 3, 4}, .pictures = {1, 2, 3}},
        StateTextElement{.head = head, .options = 0x01, .items = items},
        FunctionKeyElement{.head = head, .flags = 0x10, .caption1 = "Go", .caption2 = "Los"},
        CharacterElement{.kind = 9, .head = head},
        ClockElement{.kind = 10, .head = head},
        ClockElement{.kind = 11, .head = head},
        table,
        RecipeTableElement{.head = head},
        AlarmTableElement{.kind = 14, .head = head},
        AlarmTableElement{.kind = 15, .head = head},
        FlowElement{.head = head, .trackColours = "FF0000FF0000FF0000"},
        Kind17Element{},
        GifElement{.picture = 1},
        MemoElement{.head = head, .text = std::string(70, 'm')},
        ShapeElement{.kind = 20},
        ShapeElement{.kind = 21},
        ShapeElement{.kind = 22},
        GradientBoxElement{.kind = 23},
        GradientBoxElement{.kind = 24},
        ScaleElement{},
        EllipseElement{},
        LineElement{},
        ShapeElement{.kind = 28},
        BlockTrendElement{.trend = {.head = head}},
        XYTrendElement{.head = head},
        CharacterElement{.kind = 31, .head = head},
        MeterElement{.head = head, .title = "RPM"},
        MarqueeElement{.head = head, .texts = {"one", "two", "three", "four"}},
        BitButtonElement{.head = head, .offCaption1 = "off0102", .onCaption1 = "on0102"},
        GridElement{.head = head},
        SegmentElement{},
        HandElement{.head = head},
        LanguagePictureElement{},
        SliderElement{.head = head},
        ChoiceElement{.kind = 40, .head = head, .items = items},
        ChoiceElement{.kind = 41, .head = head, .options = 4, .items = items},
        ChoiceElement{.kind = 42, .head = head, .items = items},
        AlarmLineElement{.head = head, .layout = 0x1234},
        ArcElement{.head = head},
        SoundElement{},
        QRCodeElement{},
    };
}

} // namespace project_builder
