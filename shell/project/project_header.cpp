/*
 * Decodes the fixed-offset project header into a ProjectHeader, or returns the byte offset and a
 * message in two languages for the first field it refuses. parseProjectHeader checks the length
 * once and then reads by constant offsets. Values that serve as table indexes are tested right
 * after they are read, so a refused file yields no half-filled header. The screen size and
 * protocol name lookups turn the stored indexes into usable values afterwards.
 */
#include "shell/project/project_header.h"

#include "screen_model/project_constants.h"

namespace project {

namespace {

// The position is the protocol number stored in the project, so the order must stay: index 2 is
// "Mitsubishi FX2N".
constexpr std::string_view kProtocolNames[kProtocolCount] = {
    "Velno vn Series", "Mitsubishi FX Series", "Mitsubishi FX2N", "Drevant PLC(2N)", "Drevant PLC(3G)/FX3UC",
    "Mitsubishi FX3UC-485ADP/422BD", "Mitsubishi MELSEC-Q(CPU)", "Mitsubishi MELSEC-Q00(CPU)", "Free Protocol",
    "Omron C/CPM Series", "Omron CP/CS/CJ Series", "Siemens S7-300 Series", "Siemens S7-200 Series",
    "ModBus RTU Master", "Modbus RTU Slave", "Modbus ASCII Slave", "Telemecanique TSX Micro",
    "LG Master-K80/120 Series", "Delta DVP Series", "Panasonic FP Series", "MS7120/LV-909",
    "Vigor M/VB/VH Series", "Fatek FB Series", "Modbus Master (TCP/IP)", "Modbus Slave  (TCP/IP)",
    "Free Protocol (TCP/IP)",
};

// Low byte first: $34 $12 gives $1234. The caller must make sure that at + 1 is inside the span.
uint16_t word(std::span<const uint8_t> b, size_t at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// The texts come in as Chinese then English, but HeaderError takes English first, hence the
// swapped order below.
std::unexpected<HeaderError> refuse(size_t offset, std::string chinese, std::string english)
{
    return std::unexpected(HeaderError{offset, std::move(english), std::move(chinese)});
}

} // namespace

// The last entry is not fixed: index 15 stands for the size that the project itself carries.
std::array<ScreenSize, 16> screenSizeTable(ScreenSize size15)
{
    return {{{320, 240}, {480, 272}, {272, 480}, {480, 320}, {480, 800}, {800, 480}, {800, 600}, {1024, 768},
             {1024, 600}, {600, 1024}, {1366, 768}, {768, 1366}, {920, 600}, {1152, 768}, {1266, 702}, size15}};
}

std::string_view protocolName(int index)
{
    // A disabled link 2 can hold an index past the list, which gets an empty name here.
    if (index < 0 || index >= kProtocolCount)
        return {};
    return kProtocolNames[index];
}

ScreenSize ProjectHeader::screenSize() const
{
    // The mask keeps the index within the 16 entries even for a header that was not filled by the
    // parser.
    return screenSizeTable(screenSize15)[static_cast<size_t>(screenSizeIndex() & 15)];
}

std::expected<ProjectHeader, HeaderError> parseProjectHeader(std::span<const uint8_t> b)
{
    // This is the only length check, so kHeaderSize must cover the highest byte read below, 127,
    // the last font style.
    if (b.size() < kHeaderSize)
        return refuse(b.size(), "工程文件头不完整", "the project header is cut short");
    ProjectHeader h;
    h.screenModel = b[4];
    if (h.screenSizeIndex() > 15)
        return refuse(4, "画面尺寸序号超出表格", "screen size index past the table");
    h.startLanguage = b[5];
    if (h.startLanguage > 3)
        return refuse(5, "起始语言超出四种工程语言", "start language past the four project languages");
    h.link1 = LinkSettings{b[6], b[7], b[8], b[9], b[10], b[11], b[12], word(b, 64), b[66]};
    // Link 2 is packed tighter than link 1: byte 57 holds two settings, so $21 gives 1 and then 2.
    h.link2 = LinkSettings{b[54], b[55], b[56], static_cast<uint8_t>(b[57] & 0x0F), static_cast<uint8_t>(b[57] >> 4),
                           static_cast<uint8_t>(b[58] & 0x0F), b[59], word(b, 68), b[70]};
    if (h.link1.protocol >= kProtocolCount)
        return refuse(12, "连接 1 的协议超出协议列表", "link 1 protocol past the protocol list");
    // Only the low nibble enables the link; $10 leaves it off. It has to be known before the
    // protocol is judged.
    h.link2Enabled = (b[60] & 0x0F) != 0;
    // A project that does not use link 2 may leave any byte there; every reader of the index
    // treats one past the list as a protocol without bit addressing or 32-bit format.
    if (h.link2Enabled && h.link2.protocol >= kProtocolCount)
        return refuse(59, "连接 2 的协议超出协议列表", "link 2 protocol past the protocol list");
    for (size_t i = 0; i < 8; ++i)
        h.superPassword[i] = static_cast<char>(b[13 + i]);
    h.startScreen = b[21];
    // Three bytes, lowest first: $10 $20 $30 gives $302010, and the top byte stays 0.
    h.hotColor = static_cast<uint32_t>(b[27] | (b[28] << 8) | (b[29] << 16));
    h.screenSwitchEnable = b[30] != 0;
    h.screenReportEnable = b[31] != 0;
    h.screenSwitchRegister = word(b, 32);
    h.screenReportRegister = word(b, 34);
    h.fontTableStart = b[36];
    if (h.fontTableStart > 6)
        return refuse(36, "字体表起点超出字体级数", "font table start past the font steps");
    h.idMode = b[71];
    h.extendedFirstStation = b[72];
    h.extendedUnitIndex = b[73];
    // The unit means something only in extended ID mode; other projects may leave any byte there.
    if (h.idMode == 1 && h.extendedUnitIndex >= kExtendedIdUnits.size())
        return refuse(73, "扩展 ID 单位超出其表格", "extended ID unit past its table");
    h.alarmMode = b[95];
    h.alarmAddress = word(b, 96);
    h.alarmPerBit = b[98];
    h.alarmCount = b[99];
    h.alarmSoundInterval = b[100];
    h.extraLanguageCount = b[102];
    if (h.extraLanguageCount > 2)
        return refuse(102, "附加工程语言多于两种", "more than two extra project languages");
    for (size_t i = 0; i < 4; ++i)
        h.languageFontIndex[i] = b[103 + i];
    // Stored whichever size index is chosen, though screenSize() returns it for index 15 alone.
    h.screenSize15 = ScreenSize{word(b, 109), word(b, 111)};
    for (size_t i = 0; i < 15; ++i)
        h.fontStyles[i] = b[113 + i];
    return h;
}

} // namespace project
