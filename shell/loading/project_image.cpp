#include "shell/loading/project_image.h"

#include "screen_model/project_constants.h"

namespace project {

std::expected<std::vector<uint8_t>, LoadError> AssembleProjectImage(std::span<const uint8_t> guiBin,
                                                                    std::span<const uint8_t> builtinRecords)
{
    if (guiBin.size() <= kHeaderSize)
        return std::unexpected(LoadError{"GUI.bin of " + std::to_string(guiBin.size())
                                         + " bytes holds no screen record after its header"});
    if (builtinRecords.size() > kProjectImageCapacity || guiBin.size() > kProjectImageCapacity - builtinRecords.size())
        return std::unexpected(LoadError{"GUI.bin of " + std::to_string(guiBin.size())
                                         + " bytes does not fit into the project image"});
    std::vector<uint8_t> image;
    image.reserve(guiBin.size() + builtinRecords.size());
    image.assign(guiBin.begin(), guiBin.end());
    image[kMarkerOffsetByte] = static_cast<uint8_t>(image[kMarkerOffsetByte] + kMarkerOffset);
    image.insert(image.end(), builtinRecords.begin(), builtinRecords.end());
    return image;
}

} // namespace project
