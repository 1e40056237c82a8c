#include "shell/loading/project_files.h"

#include "screen_model/project_constants.h"
#include "shell/archive/member_lookup.h"
#include "shell/loading/bounded_file.h"
#include "shell/loading/builtin_screens.h"
#include "shell/loading/text_lists.h"

#include <span>

namespace project {

namespace {

std::span<const uint8_t> bytesOf(const QByteArray &bytes)
{
    return {reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<size_t>(bytes.size())};
}

std::expected<QByteArray, LoadError> readGuiBin(const QString &folder)
{
    const QString path = shell::FindMember(folder, QStringLiteral("GUI.bin"));
    if (path.isEmpty())
        return std::unexpected(LoadError{"GUI.bin is missing from the project"});
    const auto room = static_cast<qint64>(kProjectImageCapacity - builtin::BuiltinScreenRecords().size());
    auto bytes = ReadWholeFile(path, room);
    if (!bytes) {
        if (bytes.error().kind == FileError::TooLarge)
            return std::unexpected(LoadError{"GUI.bin does not fit into the project image"});
        return std::unexpected(LoadError{bytes.error().text});
    }
    return std::move(*bytes);
}

QStringList readTextList(const QString &folder, const QString &name, qsizetype maxLines, QStringList &notes)
{
    const QString path = shell::FindMember(folder, name);
    if (path.isEmpty())
        return {};
    const auto bytes = ReadWholeFile(path, kTextListLimit);
    if (!bytes) {
        notes << QString::fromStdString(bytes.error().text);
        return {};
    }
    bool cut = false;
    QStringList lines = ReadTextList(*bytes, maxLines, &cut);
    if (cut)
        notes << name + QStringLiteral(": lines past %1 not loaded").arg(maxLines);
    return lines;
}

} // namespace

std::expected<ProjectFiles, LoadError> ReadProjectFiles(const QString &folder)
{
    const auto guiBin = readGuiBin(folder);
    if (!guiBin)
        return std::unexpected(guiBin.error());
    auto image = AssembleProjectImage(bytesOf(*guiBin), builtin::BuiltinScreenRecords());
    if (!image)
        return std::unexpected(image.error());
    const auto header = parseProjectHeader(std::span(*image).first(kHeaderSize));
    if (!header)
        return std::unexpected(LoadError{"project header byte " + std::to_string(header.error().offset) + ": "
                                         + header.error().text});

    ProjectFiles files;
    files.image = std::move(*image);
    files.header = *header;
    files.Language3 = readTextList(folder, QStringLiteral("Language3.bin"), kLanguageListLines, files.notes);
    files.Language4 = readTextList(folder, QStringLiteral("Language4.bin"), kLanguageListLines, files.notes);
    files.AlarmString = readTextList(folder, QStringLiteral("Alarm.bin"), kAlarmListLines, files.notes);
    files.AlarmTextCount = AlarmTextCount(files.AlarmString.size(), header->extraLanguageCount);
    files.macros = ReadMacroFiles(folder, files.notes);
    return files;
}

} // namespace project
