// What the link and a project load read off the main window and set on it (LinkSite, LoadSite),
// and the window's commands that hand on to the link: Connect and the 500 ms tick.
#include "shell/orvex/main_form.h"

#include "platform/access_database.h"
#include "shell/orvex/main_form_link.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/recent_events.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <limits>

namespace orvex {

namespace {

Q_LOGGING_CATEGORY(archiveLog, "orvex.archive", QtWarningMsg)

uint16_t portChoice(const QComboBox *box) { return static_cast<uint16_t>(std::max(0, box->currentIndex())); }

} // namespace

void TMainForm::GoToNewClick()
{
    // A simulation runs the project it unpacked into the run folder; Connect would empty that
    // folder under it, and its pictures, sounds and notepad files would go.
    if (globals().mode() == StartMode::Simulation)
        return;
    if (link_)
        link_->client().GoToNewClick(link_->connectRequest());
}

void TMainForm::Timer500msTimer()
{
    updateEventIndicator();
    if (link_)
        link_->client().Timer500msTimer();
}

QString TMainForm::hostText() const { return ComboBox1->currentText(); }

QString TMainForm::forwardingPortText() const { return TCPPort->text(); }

void TMainForm::focusForwardingPort() { TCPPort->setFocus(); }

QString TMainForm::statusText() const { return pStatus1->text(); }

void TMainForm::setStatusText(const QString &text) { pStatus1->setText(text); }

bool TMainForm::connectEnabled() const { return GoToNew->isEnabled(); }

void TMainForm::setConnectEnabled(bool enabled) { GoToNew->setEnabled(enabled); }

std::optional<QSqlDatabase> TMainForm::userDatabase() const
{
    if (!userData_)
        return std::nullopt;
    return userData_->database();
}

void TMainForm::addRememberedHost(const QString &typed, const QString &shown)
{
    ComboBox1->addItem(typed);
    ComboBox1->setEditText(shown);
}

void TMainForm::setConnectedHostHint(const QString &host) { GoToNew->setToolTip(host); }

uint16_t TMainForm::linkPort1() const { return portChoice(ComPort1); }

uint16_t TMainForm::linkPort2() const { return portChoice(ComPort2); }

bool TMainForm::simulatedKeyPadChecked() const { return N23->isChecked(); }

void TMainForm::startRecipeSendDelay() { ExtendSendDly.start(); }

shell::SevenZipOwner TMainForm::sevenZipOwner()
{
    shell::SevenZipOwner owner;
    owner.progress = [this](uint64_t total, uint64_t done) { return SevenZipProgress(total, done); };
    owner.refusedMember = [](const QString &member, const QString &reason) {
        addRecentEvent(uiText(QStringLiteral("工程文件成员[ ") + member + QStringLiteral(" ]未解压: ") + reason,
                              QStringLiteral("Project member[ ") + member + QStringLiteral(" ]not unpacked: ") + reason));
    };
    owner.failure = [](const QString &reason) {
        addRecentEvent(uiText(QStringLiteral("工程解压失败: "), QStringLiteral("Project not unpacked: ")) + reason);
    };
    owner.log = [](const QString &line) { qCInfo(archiveLog).noquote() << line; };
    owner.limits = settings_.unpackLimits;
    return owner;
}

bool TMainForm::SevenZipProgress(uint64_t total, uint64_t done)
{
    // The gauge counts in int; large archives are shown at a coarser step.
    int shift = 0;
    while ((total >> shift) > static_cast<uint64_t>(std::numeric_limits<int>::max()))
        ++shift;
    const auto maximum = static_cast<int>(total >> shift);
    Gauge1->setMaximum(maximum);
    Gauge1->setValue(static_cast<int>(std::min<uint64_t>(done >> shift, static_cast<uint64_t>(maximum))));
    Gauge1->repaint();
    return true;
}

void TMainForm::clearProgress() { Gauge1->setValue(0); }

} // namespace orvex
