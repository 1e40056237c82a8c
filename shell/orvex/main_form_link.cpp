// The main window's link methods (Connect, the 500 ms tick, the receiver's messages) and the
// window side of the link client.
#include "shell/orvex/main_form_link.h"

#include "platform/event_wait.h"
#include "platform/machine_root.h"
#include "platform/message_box.h"
#include "platform/programs.h"
#include "platform/window_messages.h"
#include "shell/helpers/clear_folder.h"
#include "shell/link_client/server_hosts.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/orvex/recent_events.h"
#include "shell/orvex/send_path.h"
#include "platform/access_database.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <string>
#include <utility>
#include <vector>

namespace orvex {

namespace {

// The link icon: green, blinking while frames arrive; grey once the link has closed.
QPixmap linkIcon(bool up)
{
    QPixmap icon(16, 16);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(up ? QColor(0, 96, 0) : QColor(96, 96, 96), 1));
    painter.setBrush(up ? QColor(0, 200, 0) : QColor(170, 170, 170));
    painter.drawEllipse(2, 2, 12, 12);
    return icon;
}

link_client::LinkContext orvexContext()
{
    link_client::LinkContext context;
    context.words = &wordImage();
    context.bits = &bitImage();
    context.receiverIdle = &globals().receiverIdle;
    context.recentEvent = [](const QString &text) { addRecentEvent(text); };
    return context;
}

uint16_t portSetting(int value, uint16_t fallback)
{
    return value > 0 && value <= 65535 ? static_cast<uint16_t>(value) : fallback;
}

} // namespace

// ---- TMainForm's link methods ------------------------------------------------------------------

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

// The receiver's messages; the rest of the window's messages go their usual way.
// ---- MainFormLink ----------------------------------------------------------------------------

MainFormLink::MainFormLink(TMainForm &form) : form_(form)
{
    LAN_i1 = new QLabel(&form_);
    LAN_i1->setObjectName(QStringLiteral("LAN_i1"));
    LAN_i1->setPixmap(linkIcon(true));
    LAN_i1->setFixedSize(16, 16);
    form_.statusBar()->addPermanentWidget(LAN_i1);
    // Enter in the host box or the port edit presses Connect.
    QObject::connect(form_.ComboBox1->lineEdit(), &QLineEdit::returnPressed, &form_, &TMainForm::GoToNewClick);
    QObject::connect(form_.TCPPort, &QLineEdit::returnPressed, &form_, &TMainForm::GoToNewClick);
    client_ = std::make_unique<link_client::LinkClient>(*this, &form_, orvexContext());
    setLinkClient(client_.get());
}

MainFormLink::~MainFormLink() { setLinkClient(nullptr); }

link_client::ConnectRequest MainFormLink::connectRequest() const
{
    const OrvexSettings &settings = form_.settings_;
    link_client::ConnectRequest request;
    request.mode = globals().mode() == StartMode::Client ? link_client::LinkMode::Client : link_client::LinkMode::Panel;
    request.remote = settings.runModel == 1;
    request.forwardingPort = form_.TCPPort->text();
    request.startPort = settings.tcpStartPort;
    request.hostText = form_.ComboBox1->currentText();
    request.panelPort = portSetting(settings.panelLinkPort, request.panelPort);
    request.clientPort = portSetting(settings.clientLinkPort, request.clientPort);
    // A run in a machine root of its own (a test, a demo) may give the link a port of its own.
    bool ok = false;
    const int override = qEnvironmentVariableIntValue("ZEMLOR_LINK_PORT", &ok);
    if (ok) {
        request.panelPort = portSetting(override, request.panelPort);
        request.clientPort = portSetting(override, request.clientPort);
    }
    return request;
}

bool MainFormLink::chineseUI() const { return globals().chineseUI; }

QString MainFormLink::runFolder() const { return globals().runFolder; }

QString MainFormLink::statusText() const { return form_.pStatus1->text(); }

void MainFormLink::setStatusText(const QString &text) { form_.pStatus1->setText(text); }

bool MainFormLink::connectEnabled() const { return form_.GoToNew->isEnabled(); }

void MainFormLink::setConnectEnabled(bool enabled) { form_.GoToNew->setEnabled(enabled); }

void MainFormLink::toggleLinkIcon()
{
    if (std::exchange(linkDownShown_, false))
        LAN_i1->setPixmap(linkIcon(true));
    LAN_i1->setVisible(!LAN_i1->isVisible());
}

void MainFormLink::showLinkDown()
{
    linkDownShown_ = true;
    LAN_i1->setPixmap(linkIcon(false));
    LAN_i1->setVisible(true);
}

namespace {

// A screen shown while the link is down is made later than the banner: it is raised above it.
class BannerOnTop final : public QObject {
public:
    BannerOnTop(QLabel *banner) : QObject(banner), banner_(banner) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded && banner_->isVisible())
            QTimer::singleShot(0, banner_, [banner = banner_] { banner->raise(); });
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel *banner_;
};

constexpr int kBannerHeight = 24;

} // namespace

void MainFormLink::showValuesLive(bool live)
{
    if (live && staleBanner_ == nullptr)
        return;
    QWidget *host = form_.screenHost();
    if (staleBanner_ == nullptr) {
        staleBanner_ = new QLabel(host);
        staleBanner_->setObjectName(QStringLiteral("StaleValuesBanner"));
        staleBanner_->setAttribute(Qt::WA_TransparentForMouseEvents);
        staleBanner_->setAlignment(Qt::AlignCenter);
        staleBanner_->setAutoFillBackground(true);
        QPalette palette = staleBanner_->palette();
        palette.setColor(QPalette::Window, QColor(192, 0, 0));
        palette.setColor(QPalette::WindowText, Qt::white);
        staleBanner_->setPalette(palette);
        host->installEventFilter(new BannerOnTop(staleBanner_));
    }
    staleBanner_->setText(uiText(QStringLiteral("与服务器的连接中断：画面数值不是当前值"),
                                 QStringLiteral("Link down: the values shown are not current")));
    staleBanner_->setGeometry(0, 0, host->width(), kBannerHeight);
    staleBanner_->setVisible(!live);
    if (!live)
        staleBanner_->raise();
}

void MainFormLink::focusForwardingPort() { form_.TCPPort->setFocus(); }

void MainFormLink::showMessage(const QString &caption, const QString &text, link_client::Notice icon)
{
    platform::showMessage(&form_, caption, text,
                          icon == link_client::Notice::Warning ? platform::MsgIcon::Warning : platform::MsgIcon::Information);
}

bool MainFormLink::askYesNo(const QString &caption, const QString &text) { return platform::askYesNo(&form_, caption, text); }

bool MainFormLink::startProgram(const QString &name, const QStringList &arguments)
{
    return platform::startProgram(name, arguments);
}

void MainFormLink::delayWithMessages(int milliseconds) { platform::delayWithMessages(milliseconds); }

bool MainFormLink::clearRunFolder(const QStringList &keep)
{
    const QString folder = globals().runFolder;
    std::vector<std::string> names;
    for (const QString &name : keep)
        names.push_back(QFile::encodeName(name).toStdString());
    return !folder.isEmpty()
           && shell::ClearFolderExcept(QFile::encodeName(folder).toStdString(), 1,
                                       QFile::encodeName(platform::machineRoot()).toStdString(), names);
}

std::optional<QString> MainFormLink::lookUpHost(const QString &name)
{
    if (!form_.userData_)
        return std::nullopt;
    return link_client::lookUpServerHost(form_.userData_->database(), name);
}

void MainFormLink::NewConnectInitialize() { form_.NewConnectInitialize(); }

// ---- Hooks for the screen change -------------------------------------------------------------
// A remote server's WM_SWITCHSCREEN lands here once the link client has ruled out screens of 240
// and above and the shown one.

int MainFormLink::currentScreen() const { return globals().CurrentScreen; }

void MainFormLink::showScreen(int screen)
{
    globals().CurrentScreen = screen;
    form_.PageRefresh();
}

void MainFormLink::imagesChanged() { form_.imagesChanged(); }

} // namespace orvex
