#include "tests/support/project_builder/demo_project.h"

#include <iconv.h>

#include <stdexcept>

namespace project_builder {

namespace {

// Language-1 texts of a project are stored in its code page, GBK.
std::string gbk(std::string utf8)
{
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("no UTF-8 to GBK conversion");
    std::string out(utf8.size() * 2 + 4, '\0');
    char *in = utf8.data();
    size_t inLeft = utf8.size();
    char *to = out.data();
    size_t outLeft = out.size();
    const size_t result = iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    if (result == static_cast<size_t>(-1))
        throw std::runtime_error("text not in GBK: " + utf8);
    out.resize(out.size() - outLeft);
    return out;
}

constexpr uint32_t kScreenBlue = 0xF0E0C8;     // 0x00BBGGRR
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kKeyGrey = 0xD0D0D0;
constexpr uint32_t kBarGreen = 0x40A040;

constexpr uint16_t kCentred = 0x0010;
constexpr uint16_t kFieldRim = 0x2000;
constexpr uint16_t kButtonRim = 0x2000;

Head at(uint16_t left, uint16_t top, uint16_t width, uint16_t height, uint32_t back = kScreenBlue, uint32_t fore = kBlack)
{
    return {.left = left, .top = top, .width = width, .height = height, .background = back, .foreground = fore};
}

TextElement label(Head head, const char *chinese, std::string english, uint16_t line3, uint16_t style = 0)
{
    return {.head = head, .style = style, .options = 0x01, .text1 = gbk(chinese), .text2 = std::move(english),
            .lines = {.language3 = line3}};
}

// Digits shown and decimals: a value of 999 with one decimal shows "99.9".
struct Shown {
    uint8_t digits = 4;
    uint8_t decimals = 0;
};

RegisterElement display(Head head, uint16_t address, uint8_t areaFormat, uint32_t maximum, Shown shown)
{
    return {.head = head, .address = address, .areaFormat = areaFormat, .maximum = maximum, .minimum = 0,
            .digits = shown.digits, .decimals = shown.decimals, .style = static_cast<uint16_t>(kFieldRim | kCentred)};
}

// Entry allowed (option bit 0): the keypad holds the operator to minimum..maximum.
RegisterElement entry(Head head, uint16_t address, uint32_t minimum, uint32_t maximum, Shown shown)
{
    RegisterElement e = display(head, address, 0x00, maximum, shown);
    e.options = 0x01;
    e.minimum = minimum;
    return e;
}

FunctionKeyElement screenKey(Head head, uint8_t target, const char *chinese, std::string english, uint16_t line3)
{
    return {.head = head, .style = static_cast<uint16_t>(kButtonRim | kCentred), .flags = 0x04, .targetScreen = target,
            .caption1 = gbk(chinese), .caption2 = std::move(english), .lines = {.language3 = line3}};
}

FunctionKeyElement backKey(Head head)
{
    // System function 0 with function number 65530 shows the previous screen.
    return {.head = head, .style = static_cast<uint16_t>(kButtonRim | kCentred), .flags = 0x08, .systemFunction = 0,
            .functionNumber = 65530, .caption1 = gbk("返回"), .caption2 = "Back", .lines = {.language3 = 6}};
}

// Link 1's PLC registers that the demo script makes move (ZEMLOR_PLC1_MOTION), and the set point.
constexpr uint16_t kCounterWord = 10;   // count
constexpr uint16_t kRampWord = 11;      // ramp 0..999, shown as 0.0 .. 99.9
constexpr uint16_t kSineWord = 12;      // sine 0..1000, shown as 0.0 .. 100.0
constexpr uint16_t kSetPointWord = 100;

// The start screen: the moving PLC values, the panel's own random number and the set point.
Screen mainScreen()
{
    const auto row = [](int i) { return static_cast<uint16_t>(70 + 48 * i); };
    Screen s{.number = 1, .background = kScreenBlue, .title = gbk("主画面") + ";Main"};
    s.elements = {
        label(at(20, 12, 520, 44), "Zemlor 演示工程", "Zemlor demo project", 1, 0x0110),
        ClockElement{.kind = 10, .head = at(560, 12, 220, 30, kWhite), .format = 1, .style = 0x2010},
        ClockElement{.kind = 11, .head = at(560, 46, 220, 30, kWhite), .format = 2, .style = 0x2010},
        label(at(40, row(0), 220, 36), "计数器", "Counter", 8),
        display(at(280, row(0), 160, 36, kWhite), kCounterWord, 0x00, 65535, {.digits = 5}),
        label(at(40, row(1), 220, 36), "斜坡 (%)", "Ramp (%)", 9),
        display(at(280, row(1), 160, 36, kWhite), kRampWord, 0x00, 999, {.digits = 4, .decimals = 1}),
        BarElement{.head = at(460, row(1), 300, 36, kWhite, kBarGreen), .address = kRampWord, .areaFormat = 0x00,
                   .style = 0x0200, .maximum = 999, .minimum = 0},
        label(at(40, row(2), 220, 36), "温度 (°C)", "Temperature (deg C)", 10),
        display(at(280, row(2), 160, 36, kWhite), kSineWord, 0x00, 1000, {.digits = 5, .decimals = 1}),
        label(at(40, row(3), 220, 36), "随机数", "Random number", 2),
        display(at(280, row(3), 160, 36, kWhite), 8250, 0x10, 9999, {.digits = 4}),
        label(at(40, row(4), 220, 36), "设定值 (%)", "Set point (%)", 3),
        entry(at(280, row(4), 160, 36, kWhite), kSetPointWord, 0, 1000, {.digits = 5, .decimals = 1}),
        // The temperature again on a dial: 0..100 on the scale, low and high zones, labels. The
        // dial takes the top W / 3 + 19 rows and a shaded panel the rest: 140 rows leave the
        // panel a narrow rim, so the dial fills the element's face.
        MeterElement{.head = at(470, row(2) + 4, 290, 140, kKeyGrey, kWhite), .needle = 0x0000FF, .address = kSineWord,
                     .maximum = 1000, .minimum = 0, .majorTicks = 6, .minorTicks = 4, .title = gbk("温度"),
                     .options = 0x0D, .colours = {0, 0x000000, 0x00C000, 0x0000FF}, .lowZone = 20, .highZone = 20,
                     .decimalsAndGradient = 0x20, .lastTickValue = 100, .firstTickValue = 0},
        label(at(40, row(5), 220, 36), "运行", "Running", 4),
        LampElement{.head = at(280, row(5), 36, 36, 0x808080, kBlack), .address = 0, .areaBit = 0x20, .mode = 0},
        screenKey(at(40, 400, 180, 52, kKeyGrey), 2, "数值画面", "Values", 5),
        screenKey(at(580, 400, 180, 52, kKeyGrey), 255, "系统菜单", "System menu", 7),
    };
    return s;
}

Screen valuesScreen()
{
    Screen s{.number = 2, .background = kScreenBlue, .title = gbk("数值") + ";Values"};
    s.elements = {label(at(20, 12, 760, 44), "数值画面", "Values", 5, 0x0110)};
    for (uint16_t i = 0; i < 4; ++i) {
        const auto top = static_cast<uint16_t>(80 + 50 * i);
        s.elements.push_back(label(at(40, top, 200, 36), "寄存器", "Register D" + std::to_string(200 + i), 3));
        s.elements.push_back(entry(at(260, top, 140, 36, kWhite), static_cast<uint16_t>(200 + i), 0, 65535, {.digits = 5}));
    }
    s.elements.push_back(backKey(at(580, 400, 180, 52, kKeyGrey)));
    return s;
}

} // namespace

ProjectPackage DemoProject()
{
    ProjectPackage p;
    Project &project = p.project;
    project.extraLanguageCount = 1;
    project.fontTableStart = 2;
    project.startScreen = 1;
    project.header.screenModel = 5;            // 800 x 480
    project.header.startLanguage = 0;
    // "Modbus RTU Slave": the PLC answers the reads the server polls.
    // Data bits item 2 is 8, the only size a Modbus RTU device takes (0 would be 6).
    project.header.link1 = {.stationId = 1, .baudIndex = 3, .timeout = 20, .dataBits = 2, .protocol = 14};
    project.header.superPassword = "Demo2024";
    project.header.hotColor = 0x00C0FF;
    project.header.alarmMode = 1;
    project.header.alarmPerBit = 1;
    project.header.alarmCount = 2;
    project.header.alarmSoundInterval = 5;
    project.screens = {mainScreen(), valuesScreen()};

    p.language3 = TextFile{.lines = {"Zemlor Demoprojekt", "Zufallszahl", "Sollwert (%)", "In Betrieb", "Werte",
                                     "Zurück", "Systemmenü",
                                     "Zähler", "Rampe (%)", "Temperatur (°C)"}};
    // One block per project language, each with the alarms in order.
    p.alarms = TextFile{.lines = {"-", "温度过高", "压力过低", "-", "Temperature high", "Pressure low", "-",
                                  "Temperatur hoch", "Druck niedrig"}};
    // At start: $100 := 0, and the set point D100 := 250 (25.0 %) only while it holds none yet (0):
    // the Initial macro runs at every load, also at a reconnect or in a second copy on the same
    // server, whose image already holds what an operator set.
    constexpr uint16_t kSetPointKept = 1;
    p.macros[0] = MacroFile{.instructions = {{.op = 43, .code1 = 1, .value1 = 100},
                                             {.op = 16, .code1 = 1, .value1 = kSetPointWord, .code2 = 0, .value2 = 0,
                                              .value3 = kSetPointKept},
                                             {.op = 11, .code1 = 1, .value1 = kSetPointWord, .code2 = 0, .value2 = 250},
                                             {.op = 26, .value1 = kSetPointKept},
                                             {.op = 28}}};
    p.macros[1] = MacroFile{.instructions = {{.op = 28}}};
    ExtendFile extend;
    extend.buffers[0] = {.enabled = 1, .startAddress = 200, .capacity = 1000, .period = 5};
    p.extend = extend;
    return p;
}

} // namespace project_builder
