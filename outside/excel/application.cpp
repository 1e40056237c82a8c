/*
 * Collects workbooks for a folder, gives them their final BookN names and opens them on the
 * desktop. Plain workbooks are written only when setVisible shows them; streamed ones get a path
 * of their own at once, and setVisible closes and renames that file. A counter for each kind marks
 * how far its list has been shown, so a repeated call takes up only what is new.
 * createApplicationIn first clears away streamed files left by ended processes.
 */
#include "outside/excel/excel.h"

#include "platform/machine_root.h"
#include "platform/programs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <limits>

#include <signal.h>

namespace outside::excel {

namespace {

QString freeWorkbookPath(const QString &where)
{
    const QDir folder(where);
    // With Book1 and Book2 present the result is Book3. The name is not reserved, so the file must
    // be written before the next one is asked for.
    for (int n = 1;; ++n) {
        const QString path = folder.filePath(QStringLiteral("Book%1.xlsx").arg(n));
        if (!QFileInfo::exists(path))
            return path;
    }
}

// Written beside its final name and moved there whole, so that a failed write leaves no
// damaged workbook for the desktop to open.
void save(const Workbook &book, const QString &path)
{
    const QString writing = path + QStringLiteral(".writing");
    // QFile::rename does not overwrite, so a file that has meanwhile taken the name also leads to
    // the throw.
    if (!writeXlsx(book.sheet(), writing) || !QFile::rename(writing, path)) {
        QFile::remove(writing);
        throw AutomationError("cannot write " + path.toStdString());
    }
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
    sweepUnfinishedWorkbooks(folder);
    return std::make_unique<Application>(folder);
}

QStringList sweepUnfinishedWorkbooks(const QString &folder)
{
    static const QRegularExpression streamed(QStringLiteral("^\\.streamed-(\\d+)-\\d+\\.xlsx\\.writing$"));
    QStringList removed;
    const QDir dir(folder);
    // Hidden is needed because names starting with a dot count as hidden on Unix. The wildcard is
    // wider than the pattern, which then demands digits in both places.
    for (const QString &name : dir.entryList({QStringLiteral(".streamed-*.xlsx.writing")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = streamed.match(name);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        // In kill, 0 and negative numbers address process groups, and a number beyond pid_t would
        // be cut to a different one. errno counts only after kill has failed; EPERM means the
        // process exists but may not be signalled.
        const qint64 pid = match.captured(1).toLongLong(&ok);
        // A program still filling its workbook keeps it: a process answers kill 0 while it lives.
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max()
            || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)
            continue;
        if (QFile::remove(dir.filePath(name)))
            removed << name;
    }
    return removed;
}

Workbook &Application::addWorkbook()
{
    // Held by pointer, so the returned reference stays valid when the vector grows.
    workbooks_.push_back(std::make_unique<Workbook>());
    return *workbooks_.back();
}

StreamedSheet &Application::addStreamedWorkbook()
{
    // A name of its own until it is shown: BookN is taken only then, as for the others.
    const QString path = QDir(folder_).filePath(
        QStringLiteral(".streamed-%1-%2.xlsx.writing").arg(QCoreApplication::applicationPid()).arg(streamed_.size() + 1));
    streamed_.push_back(std::make_unique<StreamedSheet>(path));
    return *streamed_.back();
}

void Application::setVisible(bool visible)
{
    if (!visible)
        return;
    // shown_ moves on only after a workbook is dealt with, so after a throw from save the next
    // call starts with that same workbook.
    for (; shown_ < workbooks_.size(); ++shown_) {
        const QString path = freeWorkbookPath(folder_);
        save(*workbooks_[shown_], path);
        shownFiles_.push_back(path);
        if (!platform::shellOpen(path))
            unopenedFiles_.push_back(path);
    }
    for (; streamedShown_ < streamed_.size(); ++streamedShown_) {
        StreamedSheet &sheet = *streamed_[streamedShown_];
        sheet.close();
        const QString path = freeWorkbookPath(folder_);
        if (!QFile::rename(sheet.path(), path)) {
            QFile::remove(sheet.path());
            throw AutomationError("cannot write " + path.toStdString());
        }
        shownFiles_.push_back(path);
        if (!platform::shellOpen(path))
            unopenedFiles_.push_back(path);
    }
}

} // namespace outside::excel
