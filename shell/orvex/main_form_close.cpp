// The main window's close: the question, then the link, the settings, the run folder and the
// retained registers in that order, and the wait for the receiver thread.
#include "shell/orvex/main_form.h"

#include "outside/opsound/opsound.h"
#include "platform/event_wait.h"
#include "platform/ini_file.h"
#include "platform/machine_root.h"
#include "platform/message_box.h"
#include "platform/programs.h"
#include "shell/helpers/clear_folder.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/recent_events.h"
#include "shell/orvex/retained_registers.h"
#include "shell/registers/retained_file.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QScrollArea>

namespace orvex {

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (closeAccepted_) {
        event->accept();
        return;
    }
    if (closing_ || !FormClose()) {
        event->ignore();
        return;
    }
    closeAccepted_ = true;
    event->accept();
    QCoreApplication::quit();
}

void TMainForm::endWithoutAsking()
{
    globals().forcedClose = true;
    // A modal dialog runs an event loop of its own under whatever opened it; that code goes on
    // once the dialog is gone, before the close below runs.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(widget); dialog != nullptr && dialog->isVisible() && dialog->isModal())
            dialog->reject();
    }
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

bool TMainForm::FormClose()
{
    Globals &g = globals();
    if (!g.forcedClose
        && !platform::askYesNo(this, QStringLiteral("Orvex"), uiText(QStringLiteral("是否退出程序 ？"), QStringLiteral("Exit or not ？"))))
        return false;
    closing_ = true;
    // The screen window goes and the link is closed before anything is saved, so that neither a
    // refresh nor a received block changes the registers while they are written.
    FreeScreenWindow();
    if (isFullScreen())
        showNormal();
    outside::SmartRead_Close();
    disconnectLink();

    collectSettings();
    platform::IniFile ini(orvexIniPath());
    writeOrvexIni(ini, settings_);
    if (!ini.save())
        addRecentEvent(uiText(QStringLiteral("Orvex.ini 无法写入"), QStringLiteral("Orvex.ini cannot be written")));

    if (!g.runFolder.isEmpty())
        shell::ClearFolder(g.runFolder.toStdString(), 1, platform::machineRoot().toStdString());
    platform::delayWithMessages(368);
    saveRetainedRegisters();

    waitForReceiver();

    if (S1->isChecked() && g.startMode > 0)
        platform::requestPowerOff();
    closing_ = false;
    return true;
}

void TMainForm::saveRetainedRegisters()
{
    // Client mode shows the remote server's registers, and without a shown project there is
    // nothing of ours to keep.
    if (globals().mode() == StartMode::Client || !Panel1->isVisibleTo(this))
        return;
    SaveRegisterDat(registers::kLink1Base, platform::programFolder() + QStringLiteral("Link1.Dat"));
    SaveRegisterDat(registers::kLink2Base, platform::programFolder() + QStringLiteral("Link2.Dat"));
}

void TMainForm::waitForReceiver()
{
    Globals &g = globals();
    if (g.receiverIdle)
        return;
    ScrollBox2->setVisible(true);
    while (!g.receiverIdle)
        platform::delayWithMessages(20);
    ScrollBox2->setVisible(false);
}

} // namespace orvex
