/*
 * Gathers a project folder into one ProjectFiles value in two stages. GUI.bin comes first, is
 * joined with the built-in screens and has its header parsed; the first failure there ends the
 * load with its reason. The text lists and macros follow and cannot fail the load: one that is
 * refused stays empty, a list that is too long is cut, and either adds a line to notes.
 */
#include "shell/loading/project_files.h"

#include "screen_model/project_constants.h"
#include "shell/archive/member_lookup.h"
#include "shell/loading/bounded_file.h"
#include "shell/loading/builtin_screens.h"
#include "shell/loading/text_lists.h"

#include <span>

namespace project {

namespace {

// Only a view: the array must outlive the span and stay unchanged meanwhile.
std::span<const uint8_t> bytesOf(const QByteArray &bytes)
{
    return {reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<size_t>(bytes.size())};
}

std::expected<QByteArray, LoadError> readGuiBin(const QString &folder, platform::Language language)
{
    const QString path = shell::FindMember(folder, QStringLiteral("GUI.bin"));
    if (path.isEmpty())
        return std::unexpected(LoadError{platform::zhEn(language, "工程中没有 GUI.bin", "GUI.bin is missing from the project").toStdString()});
    // The built-in screens go into the same image, so their size is taken off what GUI.bin may
    // fill.
    const auto room = static_cast<qint64>(kProjectImageCapacity - builtin::BuiltinScreenRecords().size());
    auto bytes = ReadWholeFile(path, room, language);
    if (!bytes) {
        // The general text would name the remaining room as a byte limit, so this case gets a
        // message about the image instead.
        if (bytes.error().kind == FileError::TooLarge)
            return std::unexpected(
                LoadError{platform::zhEn(language, "GUI.bin 放不进工程映像", "GUI.bin does not fit into the project image").toStdString()});
        return std::unexpected(LoadError{bytes.error().text});
    }
    return std::move(*bytes);
}

QStringList readTextList(const QString &folder, const QString &name, qsizetype maxLines, QStringList &notes,
                         platform::Language language)
{
    const QString path = shell::FindMember(folder, name);
    // The list is optional, so its absence gives an empty list and no note.
    if (path.isEmpty())
        return {};
    const auto bytes = ReadWholeFile(path, kTextListLimit, language);
    if (!bytes) {
        notes << QString::fromStdString(bytes.error().text);
        return {};
    }
    bool cut = false;
    QStringList lines = ReadTextList(*bytes, maxLines, &cut);
    if (cut)
        notes << name + platform::zhEn(language, ": 第 %1 行之后的行未加载", ": lines past %1 not loaded").arg(maxLines);
    return lines;
}

} // namespace

std::expected<ProjectFiles, LoadError> ReadProjectFiles(const QString &folder, platform::Language language)
{
    const auto guiBin = readGuiBin(folder, language);
    if (!guiBin)
        return std::unexpected(guiBin.error());
    auto image = AssembleProjectImage(bytesOf(*guiBin), builtin::BuiltinScreenRecords(), language);
    if (!image)
        return std::unexpected(image.error());
    // Parsed from the assembled image and not from the file as read, so the header matches the
    // bytes the load hands on.
    const auto header = parseProjectHeader(std::span(*image).first(kHeaderSize));
    if (!header)
        return std::unexpected(LoadError{platform::zhEn(language, "工程文件头第 %1 字节: %2", "project header byte %1: %2")
                                             .arg(header.error().offset)
                                             .arg(QString::fromStdString(language == platform::Language::Chinese
                                                                             ? header.error().chineseText
                                                                             : header.error().text))
                                             .toStdString()});

    ProjectFiles files;
    files.image = std::move(*image);
    files.header = *header;
    files.Language3 = readTextList(folder, QStringLiteral("Language3.bin"), kLanguageListLines, files.notes, language);
    files.Language4 = readTextList(folder, QStringLiteral("Language4.bin"), kLanguageListLines, files.notes, language);
    files.AlarmString = readTextList(folder, QStringLiteral("Alarm.bin"), kAlarmListLines, files.notes, language);
    // Worked out from the lines actually loaded, after any cut, and the number of extra languages
    // in the header, since an alarm takes one line per language.
    files.AlarmTextCount = AlarmTextCount(files.AlarmString.size(), header->extraLanguageCount);
    files.macros = ReadMacroFiles(folder, files.notes, language);
    return files;
}

} // namespace project
