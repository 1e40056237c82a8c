/*
 * Lays out a project as bytes, in two styles: header fields go to fixed offsets in a zeroed
 * 128-byte block, while screen records are appended one after another. GuiBin joins both and then
 * lowers the byte right behind the header; LoadedImage starts from that result, raises the same
 * byte again and appends the built-in screens. The project's extra-language count goes both into
 * header byte 102 and down to the element writers, so header and records agree on which language
 * fields exist.
 */
#include "tests/support/project_builder/project_builder.h"

#include "tests/support/project_builder/bytes.h"
#include "screen_model/project_constants.h"

namespace project_builder {

namespace {

constexpr size_t kHeaderLength = 128;

// Puts values at absolute offsets, low byte first: u24(27, 0x123456) stores 56 34 12 in bytes
// 27..29. It keeps a reference, so the vector must outlive it, and at() throws for an offset past
// the end instead of growing the header.
class HeaderWriter {
public:
    explicit HeaderWriter(std::vector<uint8_t> &bytes) : b_(bytes) {}
    void u8(size_t at, uint32_t v) { b_.at(at) = static_cast<uint8_t>(v); }
    void u16(size_t at, uint32_t v)
    {
        u8(at, v);
        u8(at + 1, v >> 8);
    }
    void u24(size_t at, uint32_t v)
    {
        u16(at, v);
        u8(at + 2, v >> 16);
    }

private:
    std::vector<uint8_t> &b_;
};

} // namespace

std::vector<uint8_t> HeaderBytes(const Project &project)
{
    std::vector<uint8_t> bytes(kHeaderLength, 0);
    HeaderWriter w(bytes);
    const Header &h = project.header;
    w.u8(4, h.screenModel);
    w.u8(5, h.startLanguage);
    w.u8(6, h.link1.stationId);
    w.u8(7, h.link1.baudIndex);
    w.u8(8, h.link1.timeout);
    w.u8(9, h.link1.parity);
    w.u8(10, h.link1.dataBits);
    w.u8(11, h.link1.stopBits);
    w.u8(12, h.link1.protocol);
    // Stops after 8 characters, as a ninth would land on byte 21, the start screen.
    for (size_t i = 0; i < 8 && i < h.superPassword.size(); ++i)
        w.u8(13 + i, static_cast<uint8_t>(h.superPassword[i]));
    w.u8(21, project.startScreen);
    w.u24(27, h.hotColor);
    w.u8(30, h.screenSwitchEnable);
    w.u8(31, h.screenReportEnable);
    w.u16(32, h.screenSwitchRegister);
    w.u16(34, h.screenReportRegister);
    w.u8(36, project.fontTableStart);
    w.u8(54, h.link2.stationId);
    w.u8(55, h.link2.baudIndex);
    w.u8(56, h.link2.timeout);
    // Data bits take the high nibble, parity the low one: 8 data bits with parity 2 give 0x82.
    w.u8(57, (h.link2.parity & 0x0Fu) | static_cast<uint32_t>(h.link2.dataBits << 4));
    w.u8(58, h.link2.stopBits & 0x0Fu);
    w.u8(59, h.link2.protocol);
    w.u8(60, h.link2Enabled);
    w.u16(64, h.link1.freeReceiveAddress);
    w.u8(66, h.link1.freeReceiveLength);
    w.u16(68, h.link2.freeReceiveAddress);
    w.u8(70, h.link2.freeReceiveLength);
    w.u8(71, h.idMode);
    w.u8(72, h.extendedFirstStation);
    w.u8(73, h.extendedUnitIndex);
    w.u8(95, h.alarmMode);
    w.u16(96, h.alarmAddress);
    w.u8(98, h.alarmPerBit);
    w.u8(99, h.alarmCount);
    w.u8(100, h.alarmSoundInterval);
    w.u8(102, project.extraLanguageCount);
    for (size_t i = 0; i < 4; ++i)
        w.u8(103 + i, h.languageFontIndex[i]);
    w.u16(109, h.width15);
    w.u16(111, h.height15);
    for (size_t i = 0; i < 15; ++i)
        w.u8(113 + i, h.fontStyles[i]);
    // Of two pokes at one offset the later wins; an offset of 128 or more throws.
    for (const auto &[at, value] : h.pokes)
        w.u8(at, value);
    return bytes;
}

// Fills greedily: 300 gives 255, 45, then zeros. The 50 bytes hold at most 12750; anything beyond
// that is dropped.
std::array<uint8_t, 50> CountBytesFor(int n)
{
    std::array<uint8_t, 50> counts{};
    for (auto &c : counts) {
        const int share = n > 255 ? 255 : n;
        c = static_cast<uint8_t>(share);
        n -= share;
    }
    return counts;
}

std::vector<uint8_t> EncodeScreen(const Screen &screen, int extraLanguages)
{
    Bytes out;
    out.u8(0xEE).u8(0xEE).u8(0x11).u8(0x11).u8(0xEE).u8(0xEE).u8(screen.number);
    // Explicit count bytes may contradict the element list; the elements are written regardless.
    const auto counts = screen.countBytes.value_or(CountBytesFor(static_cast<int>(screen.elements.size())));
    out.raw(counts);
    out.u24(screen.background).counted(screen.title).u8(screen.popUpFlag);
    if (screen.popUpFlag == 1) {
        const PopUp &p = screen.popUp;
        out.u8(p.positionMode).u16(p.width).u16(p.height).u16(p.left).u16(p.top).u8(p.titleStyle);
    }
    out.raw(screen.keys);
    for (const Element &element : screen.elements)
        out.raw(EncodeElement(element, extraLanguages));
    // The move is needed because a member of a local object would otherwise be copied on return.
    return std::move(out.data);
}

std::vector<uint8_t> GuiBin(const Project &project)
{
    std::vector<uint8_t> image = HeaderBytes(project);
    for (const Screen &screen : project.screens) {
        const auto record = EncodeScreen(screen, project.extraLanguageCount);
        image.insert(image.end(), record.begin(), record.end());
    }
    // The first byte behind the header is the first screen's 0xEE. Without screens the image is
    // just the header and nothing is lowered.
    if (image.size() > kHeaderLength)
        image[kHeaderLength] = static_cast<uint8_t>(image[kHeaderLength] - project::kMarkerOffset);
    return image;
}

std::vector<uint8_t> LoadedImage(const Project &project)
{
    std::vector<uint8_t> image = GuiBin(project);
    // Must come before the built-in screens are appended: in a project with no screens of its own,
    // the first built-in marker would otherwise be raised without having been lowered.
    if (image.size() > kHeaderLength)
        image[kHeaderLength] = static_cast<uint8_t>(image[kHeaderLength] + project::kMarkerOffset);
    for (const Screen &screen : project.builtinScreens) {
        const auto record = EncodeScreen(screen, 0);
        image.insert(image.end(), record.begin(), record.end());
    }
    return image;
}

} // namespace project_builder
