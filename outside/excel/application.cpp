#include "outside/excel/excel.h"

#include "platform/machine_root.h"
#include "platform/programs.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace outside::excel {

namespace {

QString freeWorkbookPath(const QString &where)
{
    const QDir folder(where);
    for (int n = 1;; ++n) {
        const QString path = folder.filePath(QStringLiteral("Book%1.xlsx").arg(n));
        if (!QFileInfo::exists(path))
            return path;
    }
}

void save(const Workbook &book, const QString &path)
{
    const auto bytes = xlsxBytes(book.sheet());
    QSaveFile file(path);
    if (!bytes || !file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char *>(bytes->data()), static_cast<qint64>(bytes->size())) !=
            static_cast<qint64>(bytes->size()) ||
        !file.commit())
        throw AutomationError("cannot write " + path.toStdString());
}

} // namespace

QString workbookFolder()
{
    return platform::machineRoot() + QStringLiteral("/excel");
}

std::unique_ptr<Application> createApplication()
{
    return createApplicationIn(workbookFolder());
}

std::unique_ptr<Application> createApplicationIn(const QString &folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return nullptr;
    return std::make_unique<Application>(folder);
}

Workbook &Application::addWorkbook()
{
    workbooks_.push_back(std::make_unique<Workbook>());
    return *workbooks_.back();
}

void Application::setVisible(bool visible)
{
    if (!visible)
        return;
    for (; shown_ < workbooks_.size(); ++shown_) {
        const QString path = freeWorkbookPath(folder_);
        save(*workbooks_[shown_], path);
        shownFiles_.push_back(path);
        platform::shellOpen(path);
    }
}

} // namespace outside::excel
