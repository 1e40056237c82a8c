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

RegisterElement value(Head head, uint16_t address, uint8_t areaFormat, uint32_t maximum, uint8_t digits, bool entry)
{
    return {.head = head, .address = address, .areaFormat = areaFormat, .options = static_cast<uint8_t>(entry ? 0x01 : 0x00),
            .maximum = maximum, .minimum = 0, .digits = digits, .decimals = 0,
            .style = static_cast<uint16_t>(kFieldRim | kCentred)};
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

Screen mainScreen()
{
    Screen s{.number = 1, .background = kScreenBlue, .title = gbk("主画面") + ";Main"};
    s.elements = {
        label(at(20, 12, 760, 44), "Zemlor 演示工程", "Zemlor demo project", 1, 0x0110),
        ClockElement{.kind = 10, .head = at(560, 70, 200, 32, kWhite), .format = 0, .style = 0x1000},
        ClockElement{.kind = 11, .head = at(560, 110, 200, 32, kWhite), .format = 0, .style = 0x1000},
        label(at(40, 80, 200, 32), "随机数", "Random number", 2),
        value(at(260, 80, 120, 32, kWhite), 8250, 0x10, 9999, 4, false),
        BarElement{.head = at(40, 130, 340, 36, kWhite, kBarGreen), .address = 8250, .areaFormat = 0x10,
                   .style = 0x0200, .maximum = 9999, .minimum = 0},
        label(at(40, 190, 200, 32), "设定值", "Set point", 3),
        value(at(260, 190, 120, 32, kWhite), 100, 0x00, 9999, 4, true),
        label(at(40, 240, 200, 32), "运行", "Running", 4),
        LampElement{.head = at(260, 240, 32, 32, 0x808080, kBlack), .address = 0, .areaBit = 0x20, .mode = 0},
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
        s.elements.push_back(value(at(260, top, 140, 36, kWhite), static_cast<uint16_t>(200 + i), 0x00, 65535, 5, true));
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
    project.header.link1 = {.stationId = 1, .baudIndex = 3, .timeout = 20, .protocol = 13};
    project.header.superPassword = "Demo2024";
    project.header.hotColor = 0x00C0FF;
    project.header.alarmMode = 1;
    project.header.alarmPerBit = 1;
    project.header.alarmCount = 2;
    project.header.alarmSoundInterval = 5;
    project.screens = {mainScreen(), valuesScreen()};

    p.language3 = TextFile{.lines = {"Zemlor Demoprojekt", "Zufallszahl", "Sollwert", "In Betrieb", "Werte",
                                     "Zurück", "Systemmenü"}};
    // One block per project language, each with the alarms in order.
    p.alarms = TextFile{.lines = {"-", "温度过高", "压力过低", "-", "Temperature high", "Pressure low", "-",
                                  "Temperatur hoch", "Druck niedrig"}};
    p.macros[0] = MacroFile{.instructions = {{.op = 43, .code1 = 1, .value1 = 100}, {.op = 28}}};
    p.macros[1] = MacroFile{.instructions = {{.op = 28}}};
    ExtendFile extend;
    extend.buffers[0] = {.enabled = 1, .startAddress = 200, .capacity = 1000, .period = 5};
    p.extend = extend;
    return p;
}

} // namespace project_builder
