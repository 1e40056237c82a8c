/*
 * Builds three ready-made settings screens as bytes, in the same record format as a project's own
 * screens. Each screen function first fills a ScreenElements, which writes the elements one after
 * another and counts them, and then hands it to appendScreen. That order matters: the screen head
 * stands before the elements in the output but holds their count. The records carry no overall
 * length, so a field added, left out or moved shifts everything a reader takes after it. The bytes
 * are built once and shared by later callers.
 */
#include "shell/loading/builtin_screens.h"

#include "platform/code_page.h"

#include <string>
#include <string_view>
#include <vector>

namespace project::builtin {

namespace {

constexpr uint32_t kScreenColour = 0xE8E8E8;   // 0x00BBGGRR
constexpr uint32_t kFieldColour = 0xFFFFFF;
constexpr uint32_t kKeyColour = 0xC8C8C8;
constexpr uint32_t kTextColour = 0x000000;

// Style words: bits 0-3 the access level, 4-7 the alignment, 8-11 the font index, 12-15 the frame.
constexpr uint16_t kLabelStyle = 0x0000;
constexpr uint16_t kTitleStyle = 0x0110;       // centred, font index 1
constexpr uint16_t kFieldStyle = 0x2010;       // edit-field rim, centred
constexpr uint16_t kKeyStyle = 0x2010;         // button rim, centred

constexpr uint8_t kWordArea1 = 0x10;           // high nibble: word area 1; low nibble: 16-bit
constexpr uint8_t kWordArea1Double = 0x11;     // 32-bit, low word first

constexpr uint16_t kBackFunction = 65530;      // system function 0 with this number shows the previous screen

struct Box {
    int left, top, width, height;
};

// Texts are the system's own, language 1 Chinese and language 2 English, stored in the project
// code page as every project text is.
struct Caption {
    const char *chinese;
    const char *english;
};

// Writes numbers low byte first. The wider writes all end in u8, whose cast keeps eight bits, so a
// value too big for its width loses its high bits without notice. As an example, u16(65530) writes
// FA FF.
class Record {
public:
    void u8(uint32_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) { u8(v); u8(v >> 8); }
    // A colour held as 0x00BBGGRR therefore goes out as red, green, blue.
    void u24(uint32_t v) { u16(v); u8(v >> 16); }
    void u32(uint32_t v) { u16(v); u16(v >> 16); }
    // The length has a single byte, so text beyond 255 bytes is cut. It counts bytes of the
    // converted text, not characters, and empty text is just a zero byte.
    void counted(std::string_view text)
    {
        const size_t n = text.size() < 255 ? text.size() : 255;
        u8(static_cast<uint32_t>(n));
        bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    }
    void head(const Box &b, uint32_t back, uint32_t fore)
    {
        u16(static_cast<uint32_t>(b.left));
        u16(static_cast<uint32_t>(b.top));
        u16(static_cast<uint32_t>(b.width));
        u16(static_cast<uint32_t>(b.height));
        u24(back);
        u24(fore);
    }
    std::vector<uint8_t> &bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Converts before the length is taken, since the stored count must be that of the code-page bytes
// and not of the UTF-8 literal.
std::string codePage(const char *utf8)
{
    return platform::toCodePage(QString::fromUtf8(utf8));
}

// The elements of one screen, each a kind byte and its record.
class ScreenElements {
public:
    void text(const Box &box, const Caption &caption, uint16_t style = kLabelStyle)
    {
        r_.u8(1);
        r_.head(box, kScreenColour, kTextColour);
        r_.u16(style);
        r_.u8(0x01);                               // transparent, no bound bit
        r_.counted(codePage(caption.chinese));
        r_.counted(codePage(caption.english));
        ++count_;
    }

    // A double-word field also takes the register after address. The digits given should be enough
    // for maximum, as 8 are for 99999999.
    struct Field {
        int address;
        uint32_t maximum;
        uint8_t digits;
        int level = 1;                             // user level needed to change it
        bool entry = true;
        bool doubleWord = false;
        bool masked = false;
    };
    void field(const Box &box, const Field &f)
    {
        r_.u8(2);
        r_.head(box, kFieldColour, kTextColour);
        r_.u16(static_cast<uint32_t>(f.address));
        r_.u8(f.doubleWord ? kWordArea1Double : kWordArea1);
        // Bit 0 entry; the bits from 3 on are the flags: bit 1 access check, bit 3 masked.
        uint32_t options = f.entry ? 0x01u | (0x02u << 3) : 0u;
        // An entry field has 0x01 + 0x10 = 0x11 at this point; masking adds 0x40, so the password
        // fields store 0x51. A field without entry or masking stores 0.
        if (f.masked)
            options |= 0x08u << 3;
        r_.u8(options);
        r_.u32(f.maximum);
        r_.u32(0);                                 // minimum
        r_.u8(f.digits);                           // stored high byte first: digits, then decimals
        r_.u8(0);
        // The low four bits of kFieldStyle are zero, so the level can be put in with OR: level 5
        // gives 0x2015. The mask keeps a larger level from spilling into the alignment bits.
        r_.u16(kFieldStyle | static_cast<uint16_t>(f.level & 0x0F));
        r_.u16(0);                                 // enable condition: none
        r_.u8(0);
        // This block is present exactly when the entry bit was set above. Both must follow
        // f.entry, or the element after this one would be read from the wrong place.
        if (f.entry) {
            r_.u8(3);                              // the bit-write block: no bit written
            r_.u8(0);
            r_.u16(0);
            r_.counted({});
        }
        ++count_;
    }

    void screenKey(const Box &box, const Caption &caption, int targetScreen)
    {
        key(box, caption, 0x04, static_cast<uint8_t>(targetScreen), 0);
    }
    void backKey(const Box &box, const Caption &caption) { key(box, caption, 0x08, 0, kBackFunction); }

    int count() const { return count_; }
    std::vector<uint8_t> &bytes() { return r_.bytes(); }

private:
    // The two kinds of key share one layout, and flags tells them apart: 0x04 comes with a target
    // screen, 0x08 with a function number, and the value not used is 0. The target is one byte, so
    // 255, the system menu, is the highest screen a key can name.
    void key(const Box &box, const Caption &caption, uint8_t flags, uint8_t target, uint16_t function)
    {
        r_.u8(8);
        r_.head(box, kKeyColour, kTextColour);
        r_.u16(kKeyStyle);
        r_.u8(flags);
        r_.u8(target);
        r_.u8(0);                                  // system function 0
        r_.u16(function);
        r_.counted(codePage(caption.chinese));
        r_.counted(codePage(caption.english));
        ++count_;
    }

    Record r_;
    int count_ = 0;
};

// Screen titles keep 20 bytes of each language.
void appendScreen(std::vector<uint8_t> &out, int number, const Caption &title, ScreenElements &elements)
{
    // The head goes into a record of its own, because the count in it is known only once the
    // caller has added the last element.
    Record head;
    for (uint8_t marker : {0xEE, 0xEE, 0x11, 0x11, 0xEE, 0xEE})
        head.u8(marker);
    head.u8(static_cast<uint32_t>(number));
    // The count bytes add up to the element count; every built-in screen has fewer than 256.
    head.u8(static_cast<uint32_t>(elements.count()));
    // Starts at 1 because the count just written is the first of 50 such bytes; the other 49 add
    // nothing to the sum.
    for (int i = 1; i < 50; ++i)
        head.u8(0);
    head.u24(kScreenColour);
    // Both languages go into one counted text with a semicolon between them. Only the Chinese half
    // is converted; the English titles used here are plain ASCII.
    head.counted(codePage(title.chinese) + ";" + title.english);
    head.u8(0);                                    // a normal screen
    for (int i = 0; i < 40; ++i)
        head.u8(0);                                // no simulated keys
    out.insert(out.end(), head.bytes().begin(), head.bytes().end());
    out.insert(out.end(), elements.bytes().begin(), elements.bytes().end());
}

constexpr Box kTitleBox{20, 8, 760, 40};
constexpr int kRowTop = 60;
constexpr int kRowStep = 40;
constexpr int kRowHeight = 32;
constexpr int kKeyTop = 420;
constexpr int kKeyHeight = 44;

// Top edge of a row: row(0) is 60 and row(5) is 260, which ends at 292, well above the keys at
// 420.
int row(int i)
{
    return kRowTop + i * kRowStep;
}

void userScreen(std::vector<uint8_t> &out)
{
    static constexpr Caption kLevels[kLevelCount] = {
        {"普通 密码", "Level 0 password"}, {"管理 密码", "Level 1 password"}, {"系统 密码", "Level 2 password"},
        {"中级 密码", "Level 3 password"}, {"高级 密码", "Level 4 password"}, {"超级 密码", "Level 5 password"},
    };
    ScreenElements e;
    e.text(kTitleBox, {"用户设置", "User configuration"}, kTitleStyle);
    for (int level = 0; level < kLevelCount; ++level) {
        e.text({200, row(level), 200, kRowHeight}, kLevels[level]);
        // Each password takes two registers, hence the step of 2: level 0 is at 8100 and level 5
        // at 8110 and 8111. Changing any of them needs user level 5.
        e.field({420, row(level), 180, kRowHeight},
                {.address = kLevelPasswords + 2 * level, .maximum = 99999999, .digits = 8, .level = 5,
                 .doubleWord = true, .masked = true});
    }
    e.screenKey({420, kKeyTop, 160, kKeyHeight}, {"系统菜单", "System menu"}, kSystemMenuScreen);
    e.backKey({600, kKeyTop, 160, kKeyHeight}, {"返回", "Back"});
    appendScreen(out, kUserScreen, {"用户设置", "User configuration"}, e);
}

// Four fields for one address, one register each: the IP address uses 8121 to 8124. Their left
// edges are 180, 234, 288 and 342, so the last one ends at 392, before the station column at 420.
void octets(ScreenElements &e, int top, int address, uint32_t maximum)
{
    for (int i = 0; i < 4; ++i)
        e.field({180 + 54 * i, top, 50, kRowHeight}, {.address = address + i, .maximum = maximum, .digits = 3});
}

void networkScreen(std::vector<uint8_t> &out)
{
    ScreenElements e;
    e.text(kTitleBox, {"以太网与CAN设置", "Ethernet and CAN settings"}, kTitleStyle);
    e.text({20, row(0), 150, kRowHeight}, {"以太网功能", "Ethernet"});
    e.field({180, row(0), 50, kRowHeight}, {.address = kEthernetFunction, .maximum = 1, .digits = 1});
    e.text({20, row(1), 150, kRowHeight}, {"IP地址", "IP address"});
    octets(e, row(1), kIpAddress, 255);
    e.text({20, row(2), 150, kRowHeight}, {"子网掩码", "Subnet mask"});
    octets(e, row(2), kSubnetMask, 255);
    e.text({20, row(3), 150, kRowHeight}, {"网关", "Gateway"});
    octets(e, row(3), kGateway, 255);
    e.text({20, row(4), 150, kRowHeight}, {"CAN波特率", "CAN baud"});
    e.field({180, row(4), 50, kRowHeight}, {.address = kCanBaud, .maximum = 15, .digits = 2});
    e.text({20, row(5), 150, kRowHeight}, {"CAN站号", "CAN ID"});
    e.field({180, row(5), 50, kRowHeight}, {.address = kCanId, .maximum = 255, .digits = 3});

    e.text({540, row(0), 60, kRowHeight}, {"站号", "ID"});
    e.text({610, row(0), 60, kRowHeight}, {"校验", "Check"});
    e.text({680, row(0), 60, kRowHeight}, {"本站", "Self"});
    static constexpr Caption kStationNames[kStationCount] = {
        {"站点1", "Station 1"}, {"站点2", "Station 2"}, {"站点3", "Station 3"}, {"站点4", "Station 4"}, {"站点5", "Station 5"},
    };
    for (int s = 0; s < kStationCount; ++s) {
        // Row 0 holds the column headings, so the stations start one row lower.
        const int top = row(s + 1);
        // Three registers per station: the fifth has 8145 to 8147, and kCanBaud follows directly
        // at 8148.
        const int first = kStations + 3 * s;
        e.text({420, top, 110, kRowHeight}, kStationNames[s]);
        e.field({540, top, 60, kRowHeight}, {.address = first, .maximum = 255, .digits = 3});
        e.field({610, top, 60, kRowHeight}, {.address = first + 1, .maximum = 1, .digits = 1});
        e.field({680, top, 60, kRowHeight}, {.address = first + 2, .maximum = 255, .digits = 3});
    }
    e.screenKey({420, kKeyTop, 160, kKeyHeight}, {"系统菜单", "System menu"}, kSystemMenuScreen);
    e.backKey({600, kKeyTop, 160, kKeyHeight}, {"返回", "Back"});
    // The title is shorter than the heading drawn on the screen: "Ethernet and CAN settings" has
    // 25 bytes, and a title keeps 20 per language.
    appendScreen(out, kNetworkScreen, {"以太网与CAN设置", "Ethernet and CAN"}, e);
}

void systemMenuScreen(std::vector<uint8_t> &out)
{
    // One entry makes a label and the field beside it, so a new setting needs only a new line in
    // the table, as long as the rows still end above the keys.
    struct Setting {
        Caption caption;
        int address;
        uint32_t maximum;
        uint8_t digits;
    };
    static constexpr Setting kSettings[] = {
        {{"硬件版本", "Hardware"}, kHardware, 9999, 4},
        {{"蜂鸣器功能", "Buzzer function"}, kBuzzerFunction, 1, 1},
        {{"蜂鸣长度(10ms)", "Buzzer length (10 ms)"}, kBuzzerLength, 255, 3},
        {{"报警蜂鸣", "Alarm buzzer"}, kAlarmBuzzer, 1, 1},
        {{"系统语言", "System language"}, kSystemLanguage, 1, 1},
        {{"语言切换", "Language switching"}, kLanguageSwitching, 1, 1},
        {{"背光时间(分)", "LCD backlight (min)"}, kBacklightTime, 255, 3},
        {{"通讯间隔(ms)", "COM interval (ms)"}, kComInterval, 9999, 4},
        {{"从站号", "Slave ID"}, kSlaveId, 255, 3},
    };
    ScreenElements e;
    e.text(kTitleBox, {"系统菜单", "System menu"}, kTitleStyle);
    int i = 0;
    for (const Setting &s : kSettings) {
        // Nine rows in the height of eight: the menu is the fullest of the three screens.
        const int top = kRowTop + i * 38;
        // The ninth row starts at 60 + 8 * 38 = 364 and ends at 396, which leaves 24 above the
        // keys.
        e.text({200, top, 240, kRowHeight}, s.caption);
        // The hardware version is the one setting that is only shown, so its record has neither
        // the entry bit nor the bit-write block.
        e.field({460, top, 120, kRowHeight},
                {.address = s.address, .maximum = s.maximum, .digits = s.digits, .entry = s.address != kHardware});
        ++i;
    }
    e.screenKey({80, kKeyTop, 160, kKeyHeight}, {"用户设置", "Users"}, kUserScreen);
    e.screenKey({260, kKeyTop, 160, kKeyHeight}, {"网络设置", "Network"}, kNetworkScreen);
    e.backKey({600, kKeyTop, 160, kKeyHeight}, {"返回", "Back"});
    appendScreen(out, kSystemMenuScreen, {"系统菜单", "System menu"}, e);
}

} // namespace

std::span<const uint8_t> BuiltinScreenRecords()
{
    // Built on the first call and kept until the program ends, so the span returned stays valid
    // and later calls cost nothing. The language initialises a local static once even when threads
    // call at the same time.
    static const std::vector<uint8_t> records = [] {
        std::vector<uint8_t> out;
        userScreen(out);
        networkScreen(out);
        systemMenuScreen(out);
        return out;
    }();
    return records;
}

} // namespace project::builtin
