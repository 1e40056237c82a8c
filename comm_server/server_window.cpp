/*
 * Puts the server on the desktop and wires its parts together: panels, logs, link and instrument
 * pollers, tray icon and network thread. FormCreate builds and connects everything, and the first
 * show event runs FormShow, which loads the retained registers and only then starts listening.
 * From then on requests arrive as window messages: event() picks them out and handleMessage passes
 * each to a poller or a small handler here. Settings edited on the panels go into the shared
 * ServerContext, from which openLink takes them again. Closing, the idle timer and a signal all
 * end in endProgram, while a failed listen emits ended() itself.
 */
#include "comm_server/server_window.h"

#include "comm_server/aux_panel.h"
#include "comm_server/instruments/meter_station.h"
#include "comm_server/link_panel.h"
#include "comm_server/link_pollers/com_link1.h"
#include "comm_server/link_pollers/com_link2.h"
#include "comm_server/link_pollers/polling_link.h"
#include "comm_server/log_pane.h"
#include "comm_server/server_core/link_writes.h"
#include "comm_server/server_core/retained_registers.h"
#include "comm_server/server_core/server_context.h"
#include "comm_server/server_core/server_messages.h"
#include "comm_server/server_core/server_settings.h"
#include "comm_server/wheel_guard.h"
#include "outside/plc_driver/modbus/modbus_factory.h"
#include "outside/plc_driver/simulated_plc.h"
#include "outside/plc_driver/tolvane.h"
#include "platform/listen_note.h"
#include "platform/message_box.h"
#include "platform/window_messages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDateTime>
#include <QDebug>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QVBoxLayout>

namespace merlo {

namespace {

// The last resort of addTrayIcon, used when neither the window nor the application has an icon, so
// that the tray never gets an empty one.
QIcon drawnIcon()
{
    QPixmap picture(32, 32);
    // A new pixmap's content is undefined until it is filled; the transparent fill also leaves the
    // corners around the disc clear.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 120, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 30, 30);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(20);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("M"));
    return QIcon(picture);
}

QString localTimeText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

// The line break matters to both users: the tray shows the text as a tip, and FormShow splits at
// "\r\n" to log it as two lines.
QString TZem_OPC_Server::trayTip()
{
    return QStringLiteral("Merlo_Server\r\nVersion: 1.8.573.0");
}

// broadcaster_ is built from network_.server(), so network_ has to stay declared before it in the
// class: members are initialised in declaration order, not in the order written here. FormCreate
// comes last, when the timer it connects is set up.
TZem_OPC_Server::TZem_OPC_Server(ServerContext &context, quint16 port, QWidget *parent)
    : QWidget(parent), context_(context), network_(context, port), broadcaster_(context, network_.server()), port_(port)
{
    setObjectName(QStringLiteral("Zem_OPC_Server"));
    setWindowTitle(QStringLiteral("Merlo_Server"));
    DelayTerminate.setObjectName(QStringLiteral("DelayTerminate"));
    // One second of grace after the last client has gone. Each start() begins the second anew, and
    // as a single shot the timer fires once per departure.
    DelayTerminate.setInterval(1000);
    DelayTerminate.setSingleShot(true);
    connect(&DelayTerminate, &QTimer::timeout, this, &TZem_OPC_Server::DelayTerminateTimer);
    FormCreate();
}

// The network stops first, while the context pointers and the pollers it may still reach are
// valid. The context is only referenced here and outlives the window, so its pointers to the
// window and to meterSettings_ are cleared.
TZem_OPC_Server::~TZem_OPC_Server()
{
    network_.stop();
    context_.mainWindow = nullptr;
    context_.meterSettings = nullptr;
    if (trayIcon_)
        trayIcon_->hide();
}

// A null poller becomes an idle one, so the message handlers can call ComLink1 and ComLink2
// without testing them. The poller held before is destroyed here. Any number other than 2 means
// link 1, as in linkPanel.
void TZem_OPC_Server::setLinkPoller(int link, std::unique_ptr<LinkPoller> poller)
{
    (link == 2 ? ComLink2 : ComLink1) = poller ? std::move(poller) : std::make_unique<IdleLinkPoller>();
}

// As with the links, null stands for an idle set, which keeps meters_ callable at all times.
void TZem_OPC_Server::setInstrumentPollers(std::unique_ptr<InstrumentPollers> pollers)
{
    meters_ = pollers ? std::move(pollers) : std::make_unique<IdleInstrumentPollers>();
}

// The order counts: the pages must exist before the installers and readRegistry use their panels
// and logs, and the tray icon must be settled before the window flags, which depend on it.
void TZem_OPC_Server::FormCreate()
{
    // Blank only until readRegistry, at the end of this method, fills in the stored path.
    context_.applicationPath.replace(QString());
    context_.link1Open = false;
    context_.link2Open = false;
    for (auto &open : context_.auxOpen)
        open = false;
    context_.mainWindow = this;
    // Idle pollers hold the places until installLinkPollers and installInstrumentPollers replace
    // them further down.
    setLinkPoller(1, nullptr);
    setLinkPoller(2, nullptr);
    setInstrumentPollers(nullptr);
    HideOnClose = true;
    context_.stations.replace(StationList{});

    buildPages();
    buildPopupMenu();
    addTrayIcon();
    // On top, and no button of its own on the taskbar while the tray holds it; without a tray the
    // taskbar button is the way back to a minimised window. It opens at its designed size and
    // may be enlarged, so that nobody has to scroll through the link settings.
    const Qt::WindowFlags frame = Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
        | Qt::WindowCloseButtonHint;
    // A Qt::Tool window gets no taskbar button, which suits a window the tray can bring back;
    // without a tray it must be an ordinary window.
    setWindowFlags(frame | (trayIcon_ ? Qt::Tool : Qt::Window));
    resize(357, 236);
    wheelChangesOnlyWithFocus(this);
    // Edit1 and Edit2 are the hidden fields made in buildPages, so this call cannot come before
    // it.
    outside::Tolvane_Init(Edit1, Edit2);
    installLinkPollers();
    installInstrumentPollers();
    context_.offeredFiles.setArchive(projectArchivePath());
    readRegistry();

    // With Memo1 as the context object the lambda runs in the log's own thread, and the connection
    // ends when the log is destroyed. One signal may stand for several lines, so everything
    // takeLogLines hands over is added.
    connect(&network_.server(), &LinkServer::logLinesReady, Memo1, [this] {
        for (const QString &line : network_.server().takeLogLines())
            Memo1->addLine(line);
    });
    // The timer's slot does not end the program outright: DelayTerminateTimer first checks that
    // the server is still idle.
    connect(&network_.server(), &LinkServer::lastClientGone, &DelayTerminate, qOverload<>(&QTimer::start));
}

// Sets the driver's backend factory first, then builds for each link its outputs, its protocol
// poller and the PollingLink that owns the poller.
void TZem_OPC_Server::installLinkPollers()
{
    // The Modbus protocols run on the serial ports and the TCP server; the others on the
    // simulated PLC.
    outside::modbus::ModbusSetup modbus;
    // Given as a function, not as a value: the link's TCP setting is read and parsed anew on each
    // call, not fixed when the window is built.
    modbus.tcpTarget = [](int link) { return outside::modbus::parseTcpTarget(modbusTcpSetting(link).toStdString()); };
    modbus.others = outside::simulatedPlcFactory();
    outside::plcDriver().setBackendFactory(outside::modbus::modbusPlcFactory(std::move(modbus)));
    for (int link : {1, 2}) {
        // Links are numbered from 1 and the array from 0, so link 2 uses element 1.
        auto &outputs = linkOutputs_[static_cast<std::size_t>(link - 1)];
        // The poller gets a reference to these outputs, so they are held by the window and not by
        // the poller.
        outputs = std::make_unique<PanelLinkOutputs>(*linkPanel(link), *Memo1, broadcaster_);
        outside::DriverLink &driver = outside::plcDriver().link(link);
        std::unique_ptr<ComLink> poller;
        if (link == 1)
            poller = std::make_unique<TComLink1>(context_, driver, *outputs);
        else
            poller = std::make_unique<TComLink2>(context_, driver, *outputs);
        // From here on the window messages for this link reach the real poller; the idle one is
        // dropped.
        setLinkPoller(link, std::make_unique<PollingLink>(std::move(poller)));
    }
}

// Built in order of dependence: the station takes references to the settings, the outputs and the
// queues, all of which are window members that must outlive it.
void TZem_OPC_Server::installInstrumentPollers()
{
    meterSettings_ = std::make_unique<MeterSettings>(context_.words, meterQueues_, context_.metersOpen);
    // The context gets a bare pointer and no ownership; the destructor clears it.
    context_.meterSettings = meterSettings_.get();
    meterOutputs_ = std::make_unique<PanelMeterOutputs>(*auxPanel_, *Memo2, broadcaster_);
    setInstrumentPollers(std::make_unique<MeterStation>(context_, *meterOutputs_, meterQueues_, *meterSettings_));
}

// The order of the addTab calls fixes the page numbers that showPage is called with: 0 the links,
// 1 the link log, 2 the auxiliary devices. A page inserted in between shifts the menu entries.
void TZem_OPC_Server::buildPages()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    auto *links = new QWidget;
    auto *linkRow = new QHBoxLayout(links);
    linkRow->setContentsMargins(2, 2, 2, 2);
    link1Panel_ = new LinkPanel(1, links);
    link2Panel_ = new LinkPanel(2, links);
    linkRow->addWidget(link1Panel_);
    linkRow->addWidget(link2Panel_);
    // An edit goes into the shared header at once, so a later openLink finds it there.
    connect(link1Panel_, &LinkPanel::edited, this, [this] { linkSettingsEdited(1); });
    connect(link2Panel_, &LinkPanel::edited, this, [this] { linkSettingsEdited(2); });
    auto *scroll = new QScrollArea;
    // The scroll area takes ownership of the widget, which was created without a parent, and the
    // tab widget then takes the scroll area.
    scroll->setWidget(links);
    scroll->setWidgetResizable(true);
    PageControl1->addTab(scroll, QStringLiteral("Link Configure"));

    auto *logPage = new QWidget;
    auto *logColumn = new QVBoxLayout(logPage);
    logColumn->setContentsMargins(2, 2, 2, 2);
    Memo1 = new LogPane("Memo1", "ZEMLOR_LINK_LOG", logPage);
    logColumn->addWidget(Memo1, 1);
    auto *buttons = new QHBoxLayout;
    auto *Button1 = new QPushButton(QStringLiteral("Save Log"), logPage);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto *BitBtn2 = new QPushButton(QStringLiteral("Clear Log"), logPage);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(Button1, &QPushButton::clicked, this, &TZem_OPC_Server::Button1Click);
    connect(BitBtn2, &QPushButton::clicked, Memo1, &LogPane::clearLines);
    buttons->addWidget(Button1);
    buttons->addWidget(BitBtn2);
    logColumn->addLayout(buttons);
    PageControl1->addTab(logPage, QStringLiteral("Link Log"));

    auto *splitter = new QSplitter(Qt::Vertical);
    Memo2 = new LogPane("Memo2", "ZEMLOR_AUX_LOG", splitter);
    auxPanel_ = new AuxPanel(splitter);
    splitter->addWidget(Memo2);
    splitter->addWidget(auxPanel_);
    // All ports are replaced together in the context. Writing them to the stored settings waits
    // until endProgram.
    connect(auxPanel_, &AuxPanel::edited, this, [this] { context_.auxPorts.replace(auxPanel_->ports()); });
    connect(auxPanel_, &AuxPanel::lampRightClicked, this, [this](int aux) { meters_->toggle(aux); });
    PageControl1->addTab(splitter, QStringLiteral("Assistant Fun"));

    // Never shown and in no layout; the two fields exist for Tolvane_Init, which FormCreate calls
    // with them.
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->hide();
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->hide();
}

// The same menu serves the tray icon's right click and, where there is no tray, a right click into
// the window.
void TZem_OPC_Server::buildPopupMenu()
{
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // Adds one entry under a fixed object name, by which it can be found whatever its displayed
    // text. The window is the connection's context, so handlers stop with it.
    const auto add = [this](const char *name, const QString &text, auto handler) {
        QAction *action = PopupMenu->addAction(text);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    add("B1", QStringLiteral("连接配置(&C)"), [this] { showPage(0); });
    PopupMenu->addSeparator();
    add("N2", QStringLiteral("日志查看(&L)"), [this] { showPage(1); });
    add("N1", QStringLiteral("保存日志(&S)"), [this] { Button1Click(); });
    add("L1", QStringLiteral("清除日志(&W)"), [this] { Memo1->clearLines(); });
    PopupMenu->addSeparator();
    add("A1", QStringLiteral("辅助设备(&A)"), [this] { showPage(2); });
    PopupMenu->addSeparator();
    add("ExitMenuitem", QStringLiteral("退出 (&E)"), [this] { ExitMenuitemClick(); });
}

// Leaves trayIcon_ null where the desktop has no notification area. The rest of the class takes
// that null as its sign to minimise instead of hiding, so it must not be set without a working
// tray.
void TZem_OPC_Server::addTrayIcon()
{
    QIcon icon = windowIcon();
    if (icon.isNull())
        icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = drawnIcon();
    setWindowIcon(icon);
    // Without a notification area the window stays on the desktop, minimised, and its pop-up
    // menu opens on a right click into it.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    trayIcon_ = new QSystemTrayIcon(icon, this);
    trayIcon_->setObjectName(QStringLiteral("TrayIcon"));
    // The tip is limited to 63 characters; the present text has 32, so nothing is cut.
    trayIcon_->setToolTip(trayTip().left(63));
    connect(trayIcon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Clicks are turned into WM_TRAYNOTIFY and so take the same way through handleMessage to
        // trayNotify as the other requests. Other kinds of activation are ignored.
        if (reason == QSystemTrayIcon::DoubleClick)
            platform::postWindowMessage(this, WM_TRAYNOTIFY, 1, kTrayLeftDoubleClick);
        else if (reason == QSystemTrayIcon::Context)
            platform::postWindowMessage(this, WM_TRAYNOTIFY, 1, kTrayRightButtonDown);
    });
    trayIcon_->show();
}

// Fills both the panel and the context with the stored ports, so that the two agree before any
// edit. The path set here is the one FormShow loads the registers from.
void TZem_OPC_Server::readRegistry()
{
    const StartSettings settings = readStartSettings();
    auxPanel_->showPorts(settings.aux);
    context_.auxPorts.replace(settings.aux);
    context_.applicationPath.replace(settings.applicationPath);
}

// Takes all the controls of the panel and stores them in one step under the header's lock, so
// another thread never sees a half-changed set.
void TZem_OPC_Server::linkSettingsEdited(int link)
{
    const LinkControls controls = linkPanel(link)->controls();
    context_.header.with([&](ServerHeader &h) { h.links[static_cast<std::size_t>(link - 1)] = controls; });
}

void TZem_OPC_Server::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the window comes back from the tray, but the start-up work
    // may run only once. The flag is set before FormShow because a message box there runs its own
    // event loop, in which the window may be shown again.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TZem_OPC_Server::FormShow()
{
    // The retained registers are on the offered list before the first client can ask for a
    // download: a client that connects the moment the port opens gets them too.
    const QString applicationPath = context_.applicationPath.copy();
    // The results of clearing and loading are kept and logged only after the port is open, below
    // the start-up lines.
    const QStringList removed = removeOrphanedTemporaries(applicationPath);
    const QStringList loaded = loadBothRegisterDat(context_);
    listening_ = network_.start();
    if (!listening_) {
        const QString reason = QStringLiteral("TCP%1: %2").arg(port_).arg(network_.server().listenError());
        // The box is left out only when the failure was noted and the starter has promised to show
        // it; if either is missing, the user is told here.
        const bool told = platform::noteListenFailure(reason);
        emit listenFailed();
        if (told && starterShowsListenFailure_)
            qWarning().noquote() << "Merlo_Server cannot listen:" << reason;
        else
            platform::showMessage(this, QStringLiteral("OpenPortError"),
                                  QStringLiteral("TCP%1 PortAlreadyEngross, OrTaboo, AffirmAfterTry 。").arg(port_),
                                  platform::MsgIcon::Information);
        // The window is not kept: the program ends, and with it its mark for the next start.
        HideOnClose = false;
        // Returning here skips the hide message and the start-up lines, which belong to a
        // listening server.
        emit ended();
        return;
    }
    platform::clearListenFailure();
    // Posted, not called, so that the window is put away after the show event under way has
    // finished.
    platform::postWindowMessage(this, WM_HIDEMAIN);
    for (const QString &line : trayTip().split(QStringLiteral("\r\n")))
        Memo1->addLine(line);
    Memo1->addLine(QString());
    Memo1->addLine(QStringLiteral("Open TCP%1 PortSucceed : ").arg(network_.server().serverPort()) + localTimeText());
    Memo1->addLine(QStringLiteral("DatPath:") + applicationPath);
    Memo1->addLine(QString());
    for (const QString &line : removed + loaded)
        Memo1->addLine(line);
}

// show() alone would leave a minimised window minimised, hence showNormal() for that case.
void TZem_OPC_Server::showPage(int page)
{
    PageControl1->setCurrentIndex(page);
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
}

void TZem_OPC_Server::Button1Click()
{
    QFileDialog dialog(this, QStringLiteral("Save File"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setNameFilters({QStringLiteral("Txt File (*.txt)"), QStringLiteral("Rtf File (*.rtf)")});
    // A name typed without its extension gets the one of the chosen filter, and so its format.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
        // The suffix starts as txt, matching the first filter, and follows the filter from then
        // on.
        dialog.setDefaultSuffix(filter.startsWith(QStringLiteral("Rtf")) ? QStringLiteral("rtf") : QStringLiteral("txt"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    if (!saveLinkLog(path))
        platform::showMessage(this, QStringLiteral("Save File"), QStringLiteral("Save Log failed: ") + path,
                              platform::MsgIcon::Warning);
}

// Kept apart from the dialog so the log can also be saved to a given path; false tells the caller
// that saving failed.
bool TZem_OPC_Server::saveLinkLog(const QString &path) const
{
    return Memo1->saveTo(path);
}

// Only asks for the close: closeEvent still decides, and an open link or one of AUX1 to AUX4 turns
// even Exit into putting the window away. The cleared flag also keeps closeEvent from asking its
// question.
void TZem_OPC_Server::ExitMenuitemClick()
{
    HideOnClose = false;
    close();
}

// Three outcomes: accept at once when the program is already ending, put the window away while it
// is to be kept or a device is open, or accept and end the program.
void TZem_OPC_Server::closeEvent(QCloseEvent *event)
{
    if (ending_) {
        event->accept();
        return;
    }
    // Without a tray a hidden window could never be shown again: the close button asks instead.
    if (HideOnClose && !trayIcon_
        && platform::askYesNo(this, QStringLiteral("Merlo_Server"), QStringLiteral("是否退出 Merlo_Server ？"),
                              platform::MsgButton::No))
        HideOnClose = false;
    // AUX5 and AUX6 do not keep the window open.
    const bool auxBusy = context_.auxOpen[0] || context_.auxOpen[1] || context_.auxOpen[2] || context_.auxOpen[3];
    // Answering yes to the question clears HideOnClose but not the other conditions, so open links
    // still keep the server running.
    if (HideOnClose || context_.link1Open || context_.link2Open || auxBusy) {
        event->ignore();
        putAway();
        return;
    }
    event->accept();
    endProgram();
}

void TZem_OPC_Server::putAway()
{
    if (trayIcon_)
        hide();
    else
        showMinimized();
}

// With a tray the menu belongs to the icon, and the window keeps Qt's normal handling.
void TZem_OPC_Server::contextMenuEvent(QContextMenuEvent *event)
{
    if (trayIcon_) {
        QWidget::contextMenuEvent(event);
        return;
    }
    PopupMenu->popup(event->globalPos());
}

// Checking for clients and closing are one call, so the decision is not made on a count that is
// out of date by the time of closing.
void TZem_OPC_Server::DelayTerminateTimer()
{
    // A client that connected within the second keeps its server.
    if (!network_.closeIfIdle())
        return;
    endProgram();
}

// Unlike a close, this does not give way to open links. The network stops first, then links and
// instruments close, and only then are the registers saved, so that the files get the final
// values.
void TZem_OPC_Server::endOnSignal()
{
    if (ending_)
        return;
    // The images hold live values only once a client has come or a link has polled; otherwise
    // saving would only write back what was loaded, or less when the load failed half way.
    const bool served = context_.clients.size() > 0 || context_.link1Open || context_.link2Open;
    network_.stop();
    if (context_.link1Open)
        ComLink1->comLinkClose();
    if (context_.link2Open)
        ComLink2->comLinkClose();
    metersClose();
    // Without a path there is no place to save to, so the registers are left unsaved.
    if (served && !context_.applicationPath.copy().isEmpty()) {
        for (const QString &line : saveBothRegisterDat(context_))
            Memo1->addLine(line);
    }
    endProgram();
}

// On the signal path the network has been stopped already, and the destructor stops it once more,
// so stop() has to bear repeated calls. ending_ is set before ended() is emitted, so a close
// caused by a receiver is accepted instead of hiding the window.
void TZem_OPC_Server::endProgram()
{
    writeAuxPorts(auxPanel_->ports());
    network_.stop();
    ending_ = true;
    emit ended();
}

// The type check is what makes the cast valid. Everything else must go on to QWidget, which calls
// showEvent, closeEvent and contextMenuEvent from there.
bool TZem_OPC_Server::event(QEvent *event)
{
    if (event->type() == platform::WindowMessageEvent::eventType()) {
        handleMessage(*static_cast<platform::WindowMessageEvent *>(event));
        return true;
    }
    return QWidget::event(event);
}

// Runs the requests one after another in the window's thread, so the handlers may touch panels and
// logs directly. An unknown message is ignored.
void TZem_OPC_Server::handleMessage(const platform::WindowMessageEvent &message)
{
    switch (message.message()) {
    case WM_HIDEMAIN: putAway(); break;
    case WM_NEWCLIENT: newClientLines(message.wParam()); break;
    case WM_LINK1OPEN: openLink(1); break;
    case WM_LINK1CLOSE: ComLink1->comLinkClose(); break;
    case WM_LINK2OPEN: openLink(2); break;
    case WM_LINK2CLOSE: ComLink2->comLinkClose(); break;
    case WM_SCHEME1: ComLink1->communicationsScheme(); break;
    case WM_SCHEME2: ComLink2->communicationsScheme(); break;
    case WM_BITWRITE: bitWrite(message.wParam(), message.lParam()); break;
    case WM_METERSOPEN: metersOpen(); break;
    case WM_METERSCLOSE: metersClose(); break;
    case WM_METERSCLEAR: meters_->clearStatistics(); break;
    case WM_RELOADDAT: reloadDat(); break;
    case WM_TRAYNOTIFY: trayNotify(message.lParam()); break;
    default: break;
    }
}

// The message carries only the connection's number; name and address are fetched from the client
// list. If no announcement is found for it, nothing is logged.
void TZem_OPC_Server::newClientLines(std::intptr_t connection)
{
    const auto entry = context_.clients.takeAnnouncement(static_cast<ConnectionId>(connection));
    if (!entry)
        return;
    Memo1->addLine(QString());
    Memo1->addLine(QStringLiteral("< Connect a New Client >"));
    Memo1->addLine(QStringLiteral("User: ") + entry->name);
    Memo1->addLine(QStringLiteral("IP Address: ") + entry->peerIp);
    Memo1->addLine(QStringLiteral("Online Time: ") + entry->connectTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    Memo1->addLine(QStringLiteral("Port: ") + QString::number(entry->peerPort));
}

void TZem_OPC_Server::openLink(int link)
{
    // The lambda returns a copy, so the header's lock is free again before the panel is changed;
    // an edited signal from the panel would need that same lock in linkSettingsEdited.
    const LinkControls controls = context_.header.with([&](const ServerHeader &h) { return h.links[static_cast<std::size_t>(link - 1)]; });
    linkPanel(link)->showControls(controls);
    (link == 2 ? ComLink2 : ComLink1)->linkInitialize();
}

// Unpacks two message numbers. In the first, bits 0 to 7 are the area, 8 to 15 the count and the
// rest the writing connection: 0x50103 is area 3, count 1, writer 5. In the second, the low 16
// bits are the address and the next 16 the value: 0x10064 is address 100, value 1.
void TZem_OPC_Server::bitWrite(std::intptr_t areaAndCount, std::intptr_t addressAndValue)
{
    const int area = static_cast<int>(areaAndCount & 0xFF);
    const int count = static_cast<int>((areaAndCount >> 8) & 0xFF);
    const int address = static_cast<int>(addressAndValue & 0xFFFF);
    const auto value = static_cast<uint16_t>((addressAndValue >> 16) & 0xFFFF);
    const auto writer = static_cast<std::uint64_t>(areaAndCount >> 16);
    // Collects waiting writes that a full queue gave up for this one, so that each loss shows in
    // the log.
    std::vector<WriteEntry> lost;
    if (!senderBRegister(context_, area, count, address, value, &lost, writer))
        Memo1->addLine(QStringLiteral("Bit write to area %1 address %2 dropped: the area has no PLC write code").arg(area).arg(address));
    for (const WriteEntry &entry : lost)
        Memo1->addLine(droppedWriteLine(entry));
}

// The flag is set before the pollers open, so whatever looks at it during opening already finds
// the instruments open.
void TZem_OPC_Server::metersOpen()
{
    context_.metersOpen = true;
    meters_->openMeters();
}

// endOnSignal calls this without asking whether the instruments are open, so closeMeters must also
// work on closed ones.
void TZem_OPC_Server::metersClose()
{
    context_.metersOpen = false;
    meters_->closeMeters();
}

void TZem_OPC_Server::reloadDat()
{
    // A reload asked for from here on reads the files after this one.
    context_.reloadPending = false;
    for (const QString &line : loadBothRegisterDat(context_))
        Memo1->addLine(line);
}

// A double click brings back the page that was last in front; a right click opens the menu at the
// mouse pointer, as the message carries no position.
void TZem_OPC_Server::trayNotify(std::intptr_t mouseMessage)
{
    if (mouseMessage == kTrayLeftDoubleClick)
        showPage(PageControl1->currentIndex());
    else if (mouseMessage == kTrayRightButtonDown)
        PopupMenu->popup(QCursor::pos());
}

} // namespace merlo
