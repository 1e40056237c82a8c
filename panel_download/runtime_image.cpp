#include "panel_download/runtime_image.h"

#include "platform/machine_root.h"
#include "shell/link_frames/file_announcement.h"

#include <QFile>

#include <string_view>

namespace morvane {

std::vector<uint8_t> builtInRuntimeImage()
{
    // The panels' runtime is built elsewhere; this stands in for the image the release carries.
    constexpr std::string_view image = "QUENOR-RUNTIME-IMAGE V5.75\r\n"
                                       "This build carries no panel runtime. Put the real image at "
                                       "F:\\MyDocuments\\Quenor.BIN to upgrade old panels.\r\n";
    return std::vector<uint8_t>(image.begin(), image.end());
}

std::vector<uint8_t> runtimeImage()
{
    QFile file(platform::windowsPath(QString::fromLatin1(kRuntimeOverridePath)));
    if (file.exists() && file.open(QIODevice::ReadOnly)
        && static_cast<uint64_t>(file.size()) <= link_frames::kMaxAnnouncedFileSize) {
        const QByteArray bytes = file.read(static_cast<qint64>(link_frames::kMaxAnnouncedFileSize));
        if (bytes.size() == file.size())
            return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    return builtInRuntimeImage();
}

} // namespace morvane
