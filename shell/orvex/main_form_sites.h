// What the server link and a project load reach of the main window: the window owns the controls,
// each of them reads and sets only what is named here.
#pragma once

#include "shell/archive/seven_zip_extract.h"

#include <QSqlDatabase>
#include <QString>

#include <cstdint>
#include <optional>

class QFrame;

namespace orvex {

struct OrvexSettings;

// The link client's view of the window: the address bar it reads a connect from, the status text
// and Connect button it keeps, and the screen it switches.
class LinkSite {
public:
    // The host box and the forwarding-port edit of the address bar, as typed.
    virtual QString hostText() const = 0;
    virtual QString forwardingPortText() const = 0;
    virtual void focusForwardingPort() = 0;
    // The status bar's first field.
    virtual QString statusText() const = 0;
    virtual void setStatusText(const QString &text) = 0;
    // Connect, off while a connect or transfer runs.
    virtual bool connectEnabled() const = 0;
    virtual void setConnectEnabled(bool enabled) = 0;
    // The ports and run model of Orvex.ini.
    virtual const OrvexSettings &settings() const = 0;
    // The user database holding the host list; none while it could not be opened.
    virtual std::optional<QSqlDatabase> userDatabase() const = 0;
    // The frame the screens are shown in; the link lays its banner over it.
    virtual QFrame *screenHost() const = 0;
    // A download has finished: the project in the run folder is loaded.
    virtual void NewConnectInitialize() = 0;
    virtual void PageRefresh() = 0;
    virtual void imagesChanged() = 0;

protected:
    ~LinkSite() = default;
};

// The two project loads' view of the window: the gauge an unpacking drives, the screen host it
// sizes and shows, the host it remembers, and the settings and timers it hands on to.
class LoadSite {
public:
    // The unpacking's progress goes to the gauge; clearProgress sets it back afterwards.
    virtual shell::SevenZipOwner sevenZipOwner() = 0;
    virtual void clearProgress() = 0;
    virtual QFrame *screenHost() const = 0;
    // The host box: its text, and a host that has just been remembered in the user database.
    virtual QString hostText() const = 0;
    virtual void addRememberedHost(const QString &typed, const QString &shown) = 0;
    // Connect's hint names the host connected to.
    virtual void setConnectedHostHint(const QString &host) = 0;
    // The user database holding the host list; none while it could not be opened.
    virtual std::optional<QSqlDatabase> userDatabase() const = 0;
    // The two link-port boxes' choices, COM1 as 0.
    virtual uint16_t linkPort1() const = 0;
    virtual uint16_t linkPort2() const = 0;
    // The simulated key pad's menu item.
    virtual bool simulatedKeyPadChecked() const = 0;
    // The recipe settings follow a panel-mode load 2 s later, or at once in simulation mode.
    virtual void startRecipeSendDelay() = 0;
    virtual void ExtendSendDlyTimer() = 0;
    virtual void ApplyLanguageMenus() = 0;
    virtual void ShowPanelDecorations() = 0;
    virtual void PageRefresh() = 0;
    virtual void startTimer100ms() = 0;

protected:
    ~LoadSite() = default;
};

} // namespace orvex
