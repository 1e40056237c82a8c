// Merlo_Server's main window TZem_OPC_Server: the link and instrument pages, the two logs, the
// tray icon, the window messages the client side posts, and the shut-down.
#pragma once

#include "comm_server/instruments/meter_queues.h"
#include "comm_server/instruments/meter_settings.h"
#include "comm_server/panel_link_outputs.h"
#include "comm_server/panel_meter_outputs.h"
#include "comm_server/server_core/broadcaster.h"
#include "comm_server/server_core/seams.h"
#include "comm_server/server_core/server_thread.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>

class QLineEdit;
class QMenu;
class QSystemTrayIcon;
class QTabWidget;

namespace platform {
class WindowMessageEvent;
}

namespace merlo {

class AuxPanel;
class LinkPanel;
class LogPane;
struct ServerContext;

class TZem_OPC_Server : public QWidget {
    Q_OBJECT
public:
    static QString trayTip();

    TZem_OPC_Server(ServerContext &context, quint16 port = LinkServer::kDefaultPort, QWidget *parent = nullptr);
    ~TZem_OPC_Server() override;

    // The pollers answer the link and instrument messages; the window installs its own, and a
    // test may put others in their place.
    void setLinkPoller(int link, std::unique_ptr<LinkPoller> poller);
    void setInstrumentPollers(std::unique_ptr<InstrumentPollers> pollers);

    LogPane *linkLog() const { return Memo1; }
    LogPane *instrumentLog() const { return Memo2; }
    LinkPanel *linkPanel(int link) const { return link == 2 ? link2Panel_ : link1Panel_; }
    ServerThread &network() { return network_; }
    // What the pollers broadcast through.
    Broadcaster &broadcaster() { return broadcaster_; }
    bool listening() const { return listening_; }
    // Started by Orvex, which shows why the port could not be opened: the copy then ends at once,
    // with no box of its own that would wait for an OK behind a full-screen Orvex.
    void setStarterShowsListenFailure(bool shows) { starterShowsListenFailure_ = shows; }

    bool saveLinkLog(const QString &path) const;
    // SIGTERM or SIGINT: the desktop or a terminal ends the program, links open or not.
    void endOnSignal();

signals:
    // The program is to end: the port could not be opened, the last client has gone, or Exit.
    void ended();
    // The port could not be opened: this copy serves nobody, so its mark is given up before its
    // message waits for an answer, and the next start may try again.
    void listenFailed();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void buildPages();
    void buildPopupMenu();
    void addTrayIcon();
    void readRegistry();
    void installLinkPollers();
    void installInstrumentPollers();
    void linkSettingsEdited(int link);
    void showPage(int page);
    void Button1Click();
    void ExitMenuitemClick();
    void DelayTerminateTimer();
    void endProgram();
    // Hidden into the tray, or minimised where there is none.
    void putAway();

    void handleMessage(const platform::WindowMessageEvent &message);
    void newClientLines(std::intptr_t connection);
    void openLink(int link);
    void bitWrite(std::intptr_t areaAndCount, std::intptr_t addressAndValue);
    void metersOpen();
    void metersClose();
    void reloadDat();
    void trayNotify(std::intptr_t mouseMessage);

    ServerContext &context_;
    ServerThread network_;
    Broadcaster broadcaster_;
    quint16 port_;
    bool shown_ = false;
    bool listening_ = false;
    bool starterShowsListenFailure_ = false;
    bool HideOnClose = true;
    bool ending_ = false;   // the program ends: a close is no longer turned into hiding
    QTimer DelayTerminate;

    // The pollers' lamps, link log and broadcasts; they outlive the pollers.
    std::array<std::unique_ptr<PanelLinkOutputs>, 2> linkOutputs_;
    std::unique_ptr<LinkPoller> ComLink1;
    std::unique_ptr<LinkPoller> ComLink2;
    // The setting commands outlive any poller set: the client threads queue into them.
    MeterCommandQueues meterQueues_;
    std::unique_ptr<MeterSettings> meterSettings_;
    std::unique_ptr<PanelMeterOutputs> meterOutputs_;
    std::unique_ptr<InstrumentPollers> meters_;

    QTabWidget *PageControl1 = nullptr;
    LinkPanel *link1Panel_ = nullptr;
    LinkPanel *link2Panel_ = nullptr;
    AuxPanel *auxPanel_ = nullptr;
    LogPane *Memo1 = nullptr;
    LogPane *Memo2 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QMenu *PopupMenu = nullptr;
    QSystemTrayIcon *trayIcon_ = nullptr;
};

} // namespace merlo
