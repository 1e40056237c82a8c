// Projects of the builder written out as an unpacked run folder or an archive, for the loading tests.
#pragma once

#include "tests/support/project_builder/package.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <span>
#include <vector>

namespace loading_test {

inline void writeBytes(const QString &path, std::span<const uint8_t> bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size()));
}

inline void writeMembers(const QString &folder, const std::vector<project_builder::Member> &members)
{
    for (const auto &m : members)
        writeBytes(folder + QLatin1Char('/') + QString::fromStdString(m.name), m.bytes);
}

inline std::span<const uint8_t> bytesOf(const QByteArray &bytes)
{
    return {reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<size_t>(bytes.size())};
}

// A project of one screen with one text element.
inline project_builder::ProjectPackage oneScreenPackage()
{
    project_builder::ProjectPackage p;
    p.project.screens = {project_builder::Screen{.number = 1, .elements = {project_builder::TextElement{.text1 = "A"}}}};
    return p;
}

} // namespace loading_test
