#include "shell/orvex/retained_registers.h"

#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/orvex/recent_events.h"
#include "shell/registers/retained_file.h"
#include "shell/registers/system_registers.h"

#include <QFile>
#include <QFileInfo>

namespace orvex {

namespace {

std::filesystem::path nativePath(const QString &fileName)
{
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}

} // namespace

bool LoadRegisterDat(int base, const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    switch (registers::loadRetainedFile(nativePath(fileName), registers::orvexLayout(), base, wordImage(), nullptr)) {
    case registers::RetainedLoad::Missing:
        addRecentEvent(name + uiText(QStringLiteral(" 寄存器数据不存在！"), QStringLiteral(" Is no register data!")));
        return false;
    case registers::RetainedLoad::Failed:
        addRecentEvent(name + uiText(QStringLiteral(" 数据加载失败！"), QStringLiteral(" Data loading failed!")));
        return false;
    case registers::RetainedLoad::Loaded:
        break;
    }
    // A recipe request that was pending when the file was saved must not run again now.
    wordImage().write(registers::kInternalArea, registers::kRecipeControl, 0);
    return true;
}

bool SaveRegisterDat(int base, const QString &fileName)
{
    const std::error_code error = registers::saveRetainedFile(nativePath(fileName), registers::orvexLayout(), base, wordImage(), nullptr);
    if (!error)
        return true;
    // The system's reason after the text, so that a full disk reads apart from a folder without rights.
    const QString reason = QString::fromLocal8Bit(error.message());
    addRecentEvent(QFileInfo(fileName).fileName()
                   + uiText(QStringLiteral(" 寄存器数据保存失败！") + reason, QStringLiteral(" Register data could not be saved! ") + reason));
    return false;
}

} // namespace orvex
