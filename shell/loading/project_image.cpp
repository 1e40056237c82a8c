/*
 * Builds one project image in memory: the GUI.bin bytes with a single marker byte shifted, then
 * the built-in records, unchanged. A refusal names the size of GUI.bin in Chinese or English.
 */
#include "shell/loading/project_image.h"

#include "screen_model/project_constants.h"

namespace project {

std::expected<std::vector<uint8_t>, LoadError> AssembleProjectImage(std::span<const uint8_t> guiBin,
                                                                    std::span<const uint8_t> builtinRecords,
                                                                    platform::Language language)
{
    const auto refused = [&](const char *zh, const char *en) {
        return std::unexpected(LoadError{platform::zhEn(language, zh, en).arg(guiBin.size()).toStdString()});
    };
    if (guiBin.size() <= kHeaderSize)
        return refused("%1 字节的 GUI.bin 在文件头之后没有画面记录", "GUI.bin of %1 bytes holds no screen record after its header");
    // The second test subtracts instead of adding the two sizes, so it cannot overflow. The first
    // test must stay in front of it, or the unsigned difference could wrap to a huge number.
    if (builtinRecords.size() > kProjectImageCapacity || guiBin.size() > kProjectImageCapacity - builtinRecords.size())
        return refused("%1 字节的 GUI.bin 放不进工程映像", "GUI.bin of %1 bytes does not fit into the project image");
    std::vector<uint8_t> image;
    image.reserve(guiBin.size() + builtinRecords.size());
    image.assign(guiBin.begin(), guiBin.end());
    image[kMarkerOffsetByte] = static_cast<uint8_t>(image[kMarkerOffsetByte] + kMarkerOffset);
    image.insert(image.end(), builtinRecords.begin(), builtinRecords.end());
    return image;
}

} // namespace project
