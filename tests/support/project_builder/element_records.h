// Element records as the screen designer writes them: one struct per record format, fields in
// record order and named after what they mean in the record. Fields that a record carries only
// under a condition are written only when the record's own option bits say so.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace project_builder {

struct Head {
    uint16_t left = 0, top = 0, width = 0, height = 0;
    uint32_t background = 0, foreground = 0;
};
struct Box {
    uint16_t left = 0, top = 0, width = 0, height = 0;
};
// Line numbers into Language3.bin and Language4.bin; written only when the project has the
// language.
struct Lines {
    uint16_t language3 = 0, language4 = 0;
};

struct TextElement {                       // kind 1
    Head head{};
    uint16_t style = 0;
    uint8_t options = 0;                   // bit 1 or 2: the bound-bit fields follow
    uint16_t boundWord = 0;
    uint8_t boundAreaBit = 0;
    uint32_t altBackground = 0, altText = 0;
    std::string text1{}, text2{};
    Lines lines{};
};

struct RegisterElement {                   // kind 2
    Head head{};
    uint16_t address = 0;
    uint8_t areaFormat = 0;
    uint8_t options = 0;                   // bit 0: entry allowed, the entry tail follows
    uint32_t maximum = 0, minimum = 0;
    uint8_t digits = 0, decimals = 0;      // stored high byte first
    uint16_t style = 0;
    uint16_t enableBit = 0;
    uint8_t enableMode = 0;
    // entry tail
    uint8_t blockLength = 3;               // 3: the bit write below; otherwise that many filler bytes
    uint8_t bitWriteControl = 0;
    uint16_t bitWriteBit = 0;
    std::string note{};
    Lines lines{};
};

struct LampElement {                       // kind 3
    Head head{};
    uint16_t address = 0;
    uint8_t areaBit = 0;
    uint8_t mode = 0;                      // bits 0-2 shape, bit 2 texts, bit 3 visibility bit, 4-7 font
    uint8_t flash = 0;                     // bit 0 inverted, bits 1-7 flash or gap
    uint16_t visibilityBit = 0;
    std::string offText{}, onText{};
};

struct TrendPen {                          // pens 1 to 3 of the time trends
    uint8_t type = 0;
    uint32_t colour = 0;
    uint8_t penStyle = 0, width = 0;
    uint32_t maximum = 0;
    uint16_t minimum = 0;
};
struct ExtraTrendPen {                     // pens 4 and 5 of the record-buffer trend
    uint8_t packed = 0;
    uint8_t valueOffset = 0;
    uint32_t colour = 0;
    uint32_t maximum = 0;
    uint16_t minimum = 0;
};
// What the record-buffer trend and the word-block trend have in common.
struct TrendCommon {
    Head head{};
    uint8_t areaFormat = 0;
    uint8_t horizontalGrid = 0;            // 7 bits
    uint8_t verticalGrid = 0;
    uint8_t pointsOrOffset1 = 0;
    uint8_t offset2 = 0;
    uint16_t offset3 = 0;
    uint8_t registerMaxima = 0;
    uint16_t unused24 = 0;
    uint8_t showWhenEqual = 0;
    uint16_t showRegister = 0;
    uint8_t showValue = 0;
    uint8_t options = 0;
    uint16_t timeStyle = 0;                // stored high byte first
    uint32_t recordCount = 0;
    uint32_t timeLineColour = 0;
    uint8_t byte40 = 0;                    // skipped by kind 4, axis labels of kind 29
    uint32_t scaleMaximum = 0;
    uint16_t scaleMinimum = 0;
    uint8_t scaleLabels = 0;
    uint32_t scaleTextColour = 0;
    uint8_t scaleFont = 0;
    std::array<TrendPen, 3> pens{};
};
struct RecordTrendElement {                // kind 4
    TrendCommon trend{};
    uint16_t buffer = 0;
    bool extraPens = false;                // bit 15 of the grid word; pens 4 and 5 follow
    ExtraTrendPen pen4{}, pen5{};
};
struct BlockTrendElement {                 // kind 29
    TrendCommon trend{};
    uint16_t firstWord = 0;
    bool gridHighBit = false;              // kind 29 has no pens 4 and 5 whatever this bit says
};

struct BarElement {                        // kind 5
    Head head{};
    uint16_t address = 0;
    uint8_t areaFormat = 0;
    uint16_t style = 0;
    uint32_t maximum = 0, minimum = 0;
    uint8_t options = 0;
    uint16_t maximumRegister = 0, minimumRegister = 0;
};

struct PictureElement {                    // kind 6
    Box box{};
    uint32_t background = 0;
    uint8_t options = 0;
    uint16_t xRegister = 0, yRegister = 0, visibilityBit = 0;
    uint8_t registerArea = 0;
    uint16_t address = 0;
    std::vector<uint16_t> pictures{};
};

struct ListItem {                          // one item of the state texts and choices
    uint8_t tag1 = 0;                      // the byte before each text, unused by the runtime
    std::string text1{};
    uint8_t tag2 = 0;
    std::string text2{};
    Lines lines{};                           // the state text's per-item lines
};

struct StateTextElement {                  // kind 7
    Head head{};
    uint16_t address = 0;
    uint8_t options = 0;                   // bit 0: stepping, the tail follows
    uint16_t style = 0;
    std::vector<ListItem> items{};
    uint16_t enableBit = 0;
    uint8_t enableMode = 0;
    std::string note1{}, note2{};
    Lines lines{};
};

struct FunctionKeyElement {                // kind 8
    Head head{};
    uint16_t style = 0;
    uint8_t flags = 0;                     // bit 4: the register operands follow
    uint8_t targetScreen = 0;
    uint8_t systemFunction = 0;
    uint16_t functionNumber = 0;
    uint8_t areaCode = 0;
    uint16_t registerAddress = 0;
    uint16_t writeValue = 0;
    uint8_t keptByte = 0;
    std::string caption1{}, caption2{};
    Lines lines{};
};

struct CharacterElement {                  // kinds 9 and 31
    uint8_t kind = 9;
    Head head{};
    uint16_t address = 0;
    uint8_t length = 0;
    uint8_t options = 0;
    uint16_t style = 0;
    uint16_t enableBit = 0;
    uint8_t enableMode = 0;
};

struct ClockElement {                      // kinds 10 and 11
    uint8_t kind = 10;
    Head head{};
    uint8_t format = 0;
    uint8_t options = 0;
    uint16_t style = 0;
};

struct TableCaptions {
    std::string caption1{}, caption2{};
    Lines lines{};
};
struct RecordColumnZero {
    TableCaptions captions{};
    uint8_t a = 0;
    uint32_t colour = 0;
    uint16_t width = 0;
    uint8_t b = 0;
};
struct RecordColumn {
    TableCaptions captions{};
    uint16_t a = 0;
    uint8_t b = 0, c = 0, d = 0, e = 0;
    uint32_t colour = 0;
    uint16_t width = 0;
    uint8_t f = 0;
};
struct RecordTableElement {                // kind 12
    Head head{};
    uint16_t w1 = 0, w2 = 0;
    uint8_t b1 = 0, b2 = 0, b3 = 0, b4 = 0;
    uint8_t bufferNumber = 0;
    uint16_t w3 = 0;
    uint8_t b5 = 0;
    uint16_t w4 = 0;
    uint8_t b6 = 0;
    uint16_t w5 = 0;
    uint8_t columnZeroFlag = 0;            // 1: column zero follows
    RecordColumnZero columnZero{};
    std::vector<RecordColumn> columns{};
};

struct RecipeColumn {                      // columns 1 and 2 of the recipe table
    TableCaptions captions{};
    uint16_t a = 0;
    uint8_t b = 0;
    uint32_t colour = 0;
    uint16_t width = 0;
    uint8_t c = 0;
};
struct ShortColumn {                       // recipe column 3, alarm column 1
    TableCaptions captions{};
    uint8_t a = 0;
    uint32_t colour = 0;
    uint16_t width = 0;
    uint8_t b = 0;
};
struct WideColumn {                        // alarm columns 2 and 3
    TableCaptions captions{};
    uint16_t a = 0;
    uint32_t colour = 0;
    uint16_t width = 0;
    uint8_t b = 0;
};
struct RecipeTableElement {                // kind 13
    Head head{};
    uint16_t w1 = 0, w2 = 0, w3 = 0;
    uint8_t b1 = 0;
    uint8_t split = 0;                     // low nibble a digit, high nibble the area
    uint16_t w4 = 0, w5 = 0, w6 = 0;
    uint8_t b2 = 0;
    uint16_t w7 = 0;
    uint8_t b3 = 0;
    RecipeColumn column1{}, column2{};
    ShortColumn column3{};
};
struct AlarmTableElement {                 // kinds 14 and 15
    uint8_t kind = 14;
    Head head{};
    uint16_t w1 = 0, w2 = 0, w3 = 0;
    uint8_t b1 = 0;
    uint8_t split = 0;
    uint16_t w4 = 0;
    uint8_t b2 = 0;
    uint16_t w5 = 0;
    ShortColumn column1{};
    WideColumn column2{}, column3{};
};

struct FlowElement {                       // kind 16
    Head head{};
    uint8_t direction = 0;
    uint16_t address = 0;
    uint8_t areaBit = 0;
    uint8_t options = 0;
    uint16_t visibilityBit = 0;
    uint8_t speed = 0;
    uint8_t gradients = 0;
    std::string trackColours{};
    uint8_t skipped = 0;
    uint8_t blocks = 0;
};

struct Kind17Element {                     // kind 17
    uint8_t first = 0, second = 0;
    uint16_t address = 0;
    uint8_t areaFormat = 0;
    uint16_t w1 = 0, w2 = 0, w3 = 0, w4 = 0;
};

struct GifElement {                        // kind 18
    uint16_t left = 0, top = 0;
    uint16_t address = 0;                  // 15 bits
    bool runsOnBit = false;
    uint8_t areaBit = 0;
    uint16_t visibility = 0;               // 15 bits
    bool visibilityByBit = false;
    uint8_t picture = 0;
};

struct MemoElement {                       // kind 19
    Head head{};
    uint16_t style = 0;
    uint8_t spacingAndLanguage = 0;
    uint8_t flags = 0;
    uint16_t memoNumber = 0;
    uint16_t testWord = 0;
    uint8_t testValue = 0;
    uint16_t kept1 = 0, kept2 = 0, kept3 = 0;
    std::string text{};                      // u16 length
};

struct ShapeElement {                      // kinds 20, 21, 22, 28
    uint8_t kind = 20;
    Box box{};
    uint32_t pen = 0, fill = 0;
    uint8_t gradient = 0;
    uint8_t options = 0;
    uint16_t xRegister = 0, yRegister = 0, visibilityBit = 0;
};
struct GradientBoxElement {                // kinds 23, 24
    uint8_t kind = 23;
    Box box{};
    uint32_t pen = 0, fill = 0;
    uint8_t options = 0;
    uint16_t xRegister = 0, yRegister = 0, visibilityBit = 0;
};
struct ScaleElement {                      // kind 25
    Box box{};
    uint32_t colour = 0;
    uint8_t majorTicks = 0, minorTicks = 0, side = 0, baseLine = 0;
};
struct EllipseElement {                    // kind 26
    Box box{};
    uint32_t pen = 0, fill = 0;
    uint8_t brushStyle = 0;
    uint8_t options = 0;
    uint16_t xRegister = 0, yRegister = 0, visibilityBit = 0;
};
struct LineElement {                       // kind 27
    uint16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint32_t colour = 0;
    uint8_t penWidth = 0;
};

struct XYPen {
    uint8_t type = 0;
    uint32_t colour = 0;
    uint8_t penStyle = 0, width = 0;
    uint16_t xMaximum = 0, xMinimum = 0, yMaximum = 0, yMinimum = 0;
};
struct XYTrendElement {                    // kind 30
    Head head{};
    uint16_t address = 0;
    uint8_t areaFormat = 0;
    uint8_t horizontalGrid = 0, verticalGrid = 0;
    uint8_t points = 0;
    uint16_t kept = 0;
    uint8_t visibilityTest = 0;
    uint16_t testRegister = 0;
    uint8_t testValue = 0;
    std::array<XYPen, 3> pens{};
};

struct MeterElement {                      // kind 32
    Head head{};
    uint32_t needle = 0;
    uint16_t address = 0;
    uint16_t maximum = 0, minimum = 0;
    uint8_t majorTicks = 0, minorTicks = 0;
    std::string title{};
    uint8_t options = 0;
    uint8_t markPercent = 0;
    std::array<uint32_t, 4> colours{};
    uint8_t lowZone = 0, highZone = 0;
    uint8_t labelDigits = 0;
    uint8_t decimalsAndGradient = 0;
    uint16_t lastTickValue = 0, firstTickValue = 0;
};

struct MarqueeElement {                    // kind 33
    Head head{};
    uint16_t style = 0;
    uint16_t delay = 0;
    uint8_t step = 0;
    std::array<std::string, 4> texts{};      // u16 length each; 3 and 4 only with those languages
};

struct BitButtonElement {                  // kind 34
    Head head{};
    uint32_t onBackground = 0, onText = 0;
    uint8_t areaBit = 0;
    uint16_t address = 0;
    uint16_t style = 0;
    uint8_t options = 0;
    uint16_t bitIndex = 0;
    uint8_t picture = 0;
    std::string offCaption1{}, offCaption2{};
    Lines offLines{};
    std::string onCaption1{}, onCaption2{};
    Lines onLines{};
};

struct GridElement {                       // kind 35
    Head head{};
    uint8_t rows = 0, columns = 0, penWidth = 0;
    uint8_t skipped1 = 0;
    uint32_t frameColour = 0;
    uint8_t skipped2 = 0;
    uint8_t noFrame = 0;
};

struct SegmentElement {                    // kind 36
    Box box{};
    uint32_t background = 0, unlit = 0, lit = 0;
    uint8_t mode = 0;
    uint8_t areaFormat = 0;
    uint16_t address = 0;
    uint16_t digitsAndDecimals = 0;
    uint8_t gap = 0, thickness = 0;
    uint8_t transparent = 0;
};

struct HandElement {                       // kind 37
    Head head{};
    uint8_t counterClockwise = 0;
    uint8_t areaFormat = 0;
    uint16_t address = 0;
    uint16_t maximum = 0, minimum = 0;
    uint16_t hubAndPen = 0;
    uint16_t startAngle = 0;
    uint8_t tipX = 0, tipY = 0, tail = 0;
};

struct LanguagePictureElement {            // kind 38
    Box box{};
    uint32_t keyColour = 0;
    uint8_t picture = 0;
    uint8_t opaque = 0;
    uint32_t kept1 = 0, kept2 = 0;
};

struct SliderElement {                     // kind 39
    Head head{};
    uint32_t thumb = 0, groove = 0;
    uint16_t address = 0;
    uint8_t areaFormat = 0;
    uint8_t options = 0;
    uint32_t maximum = 0, minimum = 0;
    uint8_t orientation = 0, thumbSize = 0;
    uint16_t step = 0;
    uint16_t controlBit = 0;
    uint8_t controlUse = 0;
};

struct ChoiceElement {                     // kinds 40, 41, 42
    uint8_t kind = 40;
    Head head{};
    uint16_t style = 0;
    uint16_t options = 0;
    uint16_t address = 0;
    uint16_t controlBit = 0;
    uint8_t controlUse = 0;
    std::vector<ListItem> items{};           // their lines are not written: the texts carry them
};

struct AlarmLineElement {                  // kind 43
    Head head{};
    uint16_t address = 0;
    uint8_t areaBit = 0;
    uint16_t layout = 0;
    uint16_t options = 0;
};

struct ArcElement {                        // kind 44
    Head head{};
    uint16_t address = 0;
    uint8_t areaFormat = 0;
    uint8_t fillFromEnd = 0;
    uint8_t options = 0;
    uint32_t maximum = 0, minimum = 0;
    uint16_t startAngle = 0, endAngle = 0;
    uint16_t alarmPercents = 0;
    uint16_t ringWidth = 0;
    std::array<uint32_t, 3> colours{};
    std::array<uint8_t, 3> switches{};
    uint8_t majorTicks = 0, minorTicks = 0;
};

struct SoundElement {                      // kind 45
    uint16_t address = 0;
    uint8_t areaBit = 0;
    uint8_t repeat = 0;
    uint16_t interval = 0;
    uint16_t sound = 0;
};

struct QRCodeElement {                     // kind 46
    Box box{};
    uint16_t address = 0;
    uint8_t areaFormat = 0;
    uint8_t moduleSize = 0;
    uint16_t length = 0;
};

// Any bytes at all, kind byte included: unknown kinds, broken records.
struct RawElement {
    std::vector<uint8_t> bytes{};
};

using Element = std::variant<TextElement, RegisterElement, LampElement, RecordTrendElement, BarElement,
                             PictureElement, StateTextElement, FunctionKeyElement, CharacterElement,
                             ClockElement, RecordTableElement, RecipeTableElement, AlarmTableElement,
                             FlowElement, Kind17Element, GifElement, MemoElement, ShapeElement,
                             GradientBoxElement, ScaleElement, EllipseElement, LineElement,
                             BlockTrendElement, XYTrendElement, MeterElement, MarqueeElement,
                             BitButtonElement, GridElement, SegmentElement, HandElement,
                             LanguagePictureElement, SliderElement, ChoiceElement, AlarmLineElement,
                             ArcElement, SoundElement, QRCodeElement, RawElement>;

// The kind byte and the record, for a project with that many extra languages (0..2).
std::vector<uint8_t> EncodeElement(const Element &element, int extraLanguages);

} // namespace project_builder
