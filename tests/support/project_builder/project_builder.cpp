#include "tests/support/project_builder/project_builder.h"

#include "tests/support/project_builder/bytes.h"
#include "screen_model/project_constants.h"

namespace project_builder {

namespace {

constexpr size_t kHeaderLength = 128;

std::vector<uint8_t> header(const Project &project)
{
    std::vector<uint8_t> h(kHeaderLength, 0);
    h[21] = project.startScreen;
    h[36] = project.fontTableStart;
    h[102] = project.extraLanguageCount;
    return h;
}

} // namespace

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
    return std::move(out.data);
}

std::vector<uint8_t> GuiBin(const Project &project)
{
    std::vector<uint8_t> image = header(project);
    for (const Screen &screen : project.screens) {
        const auto record = EncodeScreen(screen, project.extraLanguageCount);
        image.insert(image.end(), record.begin(), record.end());
    }
    if (image.size() > kHeaderLength)
        image[kHeaderLength] = static_cast<uint8_t>(image[kHeaderLength] - project::kMarkerOffset);
    return image;
}

std::vector<uint8_t> LoadedImage(const Project &project)
{
    std::vector<uint8_t> image = GuiBin(project);
    if (image.size() > kHeaderLength)
        image[kHeaderLength] = static_cast<uint8_t>(image[kHeaderLength] + project::kMarkerOffset);
    for (const Screen &screen : project.builtinScreens) {
        const auto record = EncodeScreen(screen, 0);
        image.insert(image.end(), record.begin(), record.end());
    }
    return image;
}

} // namespace project_builder
