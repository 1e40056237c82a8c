// The window side of the link client: the link icon and the stale-values banner it owns, and the
// window's controls it reaches through LinkSite.
#include "shell/orvex/main_form_link.h"

#include "platform/event_wait.h"
#include "platform/listen_note.h"
#include "platform/machine_root.h"
#include "platform/message_box.h"
#include "platform/programs.h"
#include "platform/window_messages.h"
#include "shell/helpers/clear_folder.h"
#include "shell/link_client/server_hosts.h"
#include "shell/orvex/main_form_sites.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/orvex/recent_events.h"
#include "shell/orvex/orvex_settings.h"
#include "shell/orvex/send_path.h"

#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>

#include <string>
#include <utility>
#include <vector>

namespace orvex {

namespace {

// The link icon: green, blinking while frames arrive; red while the server's link is open but the
// PLC link behind it does not answer; grey while there is no link, before the first as after one
// has closed.
enum class Lamp { Up, PlcSilent, ServerGone };

QPixmap linkIcon(Lamp lamp)
{
    // Indexed by the numeric value of Lamp, so the rows must keep the order of its enumerators:
    // Up, PlcSilent, ServerGone. Each row is the rim, then the fill.
    static const std::pair<QColor, QColor> colours[] = {
        {QColor(0, 96, 0), QColor(0, 200, 0)},
        {QColor(128, 0, 0), QColor(230, 40, 40)},
        {QColor(96, 96, 96), QColor(170, 170, 170)},
    };
    const auto &[rim, fill] = colours[static_cast<int>(lamp)];
    QPixmap icon(16, 16);
    // A new pixmap has undefined content; without this fill, the corners around the circle could
    // show anything.
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(rim, 1));
    painter.setBrush(fill);
    painter.drawEllipse(2, 2, 12, 12);
    return icon;
}

// Picture and property are set together so that they cannot disagree. The property lets the state
// be read from the label as a number: 0 for Up, 1 for PlcSilent, 2 for ServerGone.
void setLamp(QLabel *label, Lamp lamp)
{
    label->setPixmap(linkIcon(lamp));
    label->setProperty("lamp", static_cast<int>(lamp));
}

// The context points to the shared register images and the idle flag and holds no copies, so these
// must outlive the client that receives it.
link_client::LinkContext orvexContext()
{
    link_client::LinkContext context;
    context.words = &wordImage();
    context.bits = &bitImage();
    context.receiverIdle = &globals().receiverIdle;
    context.recentEvent = [](const QString &text) { addRecentEvent(text); };
    return context;
}

// Values outside 1 to 65535 give the fallback. Without the check the cast would wrap: 70000 would
// become port 4464.
uint16_t portSetting(int value, uint16_t fallback)
{
    return value > 0 && value <= 65535 ? static_cast<uint16_t>(value) : fallback;
}

} // namespace

// ---- MainFormLink ----------------------------------------------------------------------------

MainFormLink::MainFormLink(QMainWindow &window, LinkSite &site) : window_(window), site_(site)
{
    LAN_i1 = new QLabel(&window_);
    LAN_i1->setObjectName(QStringLiteral("LAN_i1"));
    setLamp(LAN_i1, Lamp::ServerGone);
    // Matches the grey lamp just set, so that the first toggleLinkIcon call changes it to green.
    linkDownShown_ = true;
    LAN_i1->setFixedSize(16, 16);
    window_.statusBar()->addPermanentWidget(LAN_i1);
    // The client receives this object as its window, so the icon has to exist before the client
    // can call back for it. Only the finished client is then registered with setLinkClient.
    client_ = std::make_unique<link_client::LinkClient>(*this, &window_, orvexContext());
    setLinkClient(client_.get());
}

// The registration is withdrawn in the destructor body, before the client_ member is destroyed, so
// no pointer to a deleted client stays registered.
MainFormLink::~MainFormLink() { setLinkClient(nullptr); }

link_client::ConnectRequest MainFormLink::connectRequest() const
{
    const OrvexSettings &settings = site_.settings();
    link_client::ConnectRequest request;
    // Every start mode other than Client connects as a panel.
    request.mode = globals().mode() == StartMode::Client ? link_client::LinkMode::Client : link_client::LinkMode::Panel;
    request.remote = settings.runModel == 1;
    request.forwardingPort = site_.forwardingPortText();
    request.startPort = settings.tcpStartPort;
    request.hostText = site_.hostText();
    // The request's own default port serves as the fallback, so a setting of 0 or one out of range
    // leaves that default in place.
    request.panelPort = portSetting(settings.panelLinkPort, request.panelPort);
    request.clientPort = portSetting(settings.clientLinkPort, request.clientPort);
    // A run in a machine root of its own (a test, a demo) may give the link a port of its own.
    bool ok = false;
    const int override = qEnvironmentVariableIntValue("ZEMLOR_LINK_PORT", &ok);
    if (ok) {
        // A usable override replaces both ports, whichever mode is active. An unset or non-numeric
        // variable skips this block, and a number such as 0 keeps the ports chosen above.
        request.panelPort = portSetting(override, request.panelPort);
        request.clientPort = portSetting(override, request.clientPort);
    }
    return request;
}

bool MainFormLink::chineseUI() const { return globals().chineseUI; }

QString MainFormLink::runFolder() const { return globals().runFolder; }

QString MainFormLink::statusText() const { return site_.statusText(); }

void MainFormLink::setStatusText(const QString &text) { site_.setStatusText(text); }

bool MainFormLink::connectEnabled() const { return site_.connectEnabled(); }

void MainFormLink::setConnectEnabled(bool enabled) { site_.setConnectEnabled(enabled); }

void MainFormLink::toggleLinkIcon()
{
    // Reading and clearing the flag in one step repaints the lamp only on the first call after a
    // down or silent state; later calls only blink. As the icon was visible in that state, the
    // first call normally hides it and the second shows it in green.
    if (std::exchange(linkDownShown_, false))
        setLamp(LAN_i1, Lamp::Up);
    LAN_i1->setVisible(!LAN_i1->isVisible());
}

void MainFormLink::showLinkDown()
{
    linkDownShown_ = true;
    setLamp(LAN_i1, Lamp::ServerGone);
    // Blinking may have left the icon hidden, so it has to be shown explicitly or the grey lamp
    // could go unseen.
    LAN_i1->setVisible(true);
}

// Unlike showLinkDown, this also puts up the banner. The next toggleLinkIcon turns the lamp green
// again, but the banner stays until showValuesLive(true).
void MainFormLink::showPlcSilent()
{
    linkDownShown_ = true;
    setLamp(LAN_i1, Lamp::PlcSilent);
    LAN_i1->setVisible(true);
    showBanner(uiText(QStringLiteral("PLC 链路无应答：画面数值不是当前值"),
                      QStringLiteral("PLC link not answering: the values shown are not current")));
}

namespace {

// A screen shown while the link is down is made later than the banner: it is raised above it.
class BannerOnTop final : public QObject {
public:
    // The filter is a child of the banner and is deleted with it, so banner_ stays valid for as
    // long as the filter receives events.
    BannerOnTop(QLabel *banner) : QObject(banner), banner_(banner) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // ChildAdded comes while the new child is still being set up, so the raise waits for the
        // next turn of the event loop. With the banner as the timer's context, the call is dropped
        // if the banner is deleted first. The event itself is passed on, not consumed.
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
    if (live) {
        // The banner is made only when first needed, so values may be reported live before there
        // is one to hide.
        if (staleBanner_ != nullptr)
            staleBanner_->setVisible(false);
        return;
    }
    showBanner(uiText(QStringLiteral("与服务器的连接中断：画面数值不是当前值"),
                      QStringLiteral("Link down: the values shown are not current")));
}

void MainFormLink::showBanner(const QString &text)
{
    QWidget *host = site_.screenHost();
    if (staleBanner_ == nullptr) {
        staleBanner_ = new QLabel(host);
        staleBanner_->setObjectName(QStringLiteral("StaleValuesBanner"));
        // Clicks pass through to whatever part of the screen lies under the banner.
        staleBanner_->setAttribute(Qt::WA_TransparentForMouseEvents);
        staleBanner_->setAlignment(Qt::AlignCenter);
        // A child label does not fill its background by default; without this the red set in the
        // palette would not be painted.
        staleBanner_->setAutoFillBackground(true);
        QPalette palette = staleBanner_->palette();
        palette.setColor(QPalette::Window, QColor(192, 0, 0));
        palette.setColor(QPalette::WindowText, Qt::white);
        staleBanner_->setPalette(palette);
        // Installed only where the banner is created; doing it on every call would add another
        // filter each time.
        host->installEventFilter(new BannerOnTop(staleBanner_));
    }
    staleBanner_->setText(text);
    // The width is read again on each call, so a banner shown once more fits the host's present
    // size.
    staleBanner_->setGeometry(0, 0, host->width(), kBannerHeight);
    staleBanner_->setVisible(true);
    // The event filter ignores children added while the banner is hidden, so it must be raised
    // above them here.
    staleBanner_->raise();
}

void MainFormLink::focusForwardingPort() { site_.focusForwardingPort(); }

void MainFormLink::showMessage(const QString &caption, const QString &text, link_client::Notice icon)
{
    platform::showMessage(&window_, caption, text,
                          icon == link_client::Notice::Warning ? platform::MsgIcon::Warning : platform::MsgIcon::Information);
}

bool MainFormLink::askYesNo(const QString &caption, const QString &text) { return platform::askYesNo(&window_, caption, text); }

bool MainFormLink::startProgram(const QString &name, const QStringList &arguments)
{
    // A word left by an earlier server is not this one's.
    if (name == QStringLiteral("Merlo_Server"))
        platform::clearListenFailure();
    // The old note is cleared before the start, not after it, since a new server could leave its
    // own note at once and that would be lost.
    return platform::startProgram(name, arguments);
}

std::optional<QString> MainFormLink::serverListenFailure() { return platform::listenFailure(); }

void MainFormLink::delayWithMessages(int milliseconds) { platform::delayWithMessages(milliseconds); }

bool MainFormLink::clearRunFolder(const QStringList &keep)
{
    const QString folder = globals().runFolder;
    std::vector<std::string> names;
    for (const QString &name : keep)
        names.push_back(QFile::encodeName(name).toStdString());
    // An empty run folder gives false without ClearFolderExcept being called, so no deletion is
    // attempted with an empty path.
    return !folder.isEmpty()
           && shell::ClearFolderExcept(QFile::encodeName(folder).toStdString(), 1,
                                       QFile::encodeName(platform::machineRoot()).toStdString(), names);
}

// Without a user database the answer is empty and no lookup is made.
std::optional<QString> MainFormLink::lookUpHost(const QString &name)
{
    const auto database = site_.userDatabase();
    if (!database)
        return std::nullopt;
    return link_client::lookUpServerHost(*database, name);
}

void MainFormLink::NewConnectInitialize() { site_.NewConnectInitialize(); }

// ---- Hooks for the screen change -------------------------------------------------------------
// A remote server's WM_SWITCHSCREEN lands here once the link client has ruled out screens of 240
// and above and the shown one.

int MainFormLink::currentScreen() const { return globals().CurrentScreen; }

// PageRefresh takes no screen number, so CurrentScreen has to be set first. Unlike a key press in
// FunKeyManage, this does not itself record the screen being left in PreviousScreen.
void MainFormLink::showScreen(int screen)
{
    globals().CurrentScreen = screen;
    site_.PageRefresh();
}

void MainFormLink::imagesChanged() { site_.imagesChanged(); }

} // namespace orvex
