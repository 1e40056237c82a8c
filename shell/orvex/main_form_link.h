// The main window's side of the server link: its controls as the link client sees them.
#pragma once

#include "shell/link_client/link_client.h"
#include "shell/link_client/link_window.h"

#include <memory>

class QLabel;
class QMainWindow;

namespace orvex {

class LinkSite;

// Owns the link icon and the stale-values banner; the address bar and status text it uses are the
// window's, reached through its LinkSite.
class MainFormLink final : public link_client::LinkWindow {
public:
    MainFormLink(QMainWindow &window, LinkSite &site);
    ~MainFormLink() override;

    link_client::LinkClient &client() { return *client_; }
    // What the Connect button reads from the window and the settings at this press.
    link_client::ConnectRequest connectRequest() const;

    bool chineseUI() const override;
    QString runFolder() const override;
    QString statusText() const override;
    void setStatusText(const QString &text) override;
    bool connectEnabled() const override;
    void setConnectEnabled(bool enabled) override;
    void toggleLinkIcon() override;
    void showLinkDown() override;
    void showValuesLive(bool live) override;
    void showPlcSilent() override;
    void focusForwardingPort() override;
    void showMessage(const QString &caption, const QString &text, link_client::Notice icon) override;
    bool askYesNo(const QString &caption, const QString &text) override;
    bool startProgram(const QString &name, const QStringList &arguments) override;
    std::optional<QString> serverListenFailure() override;
    void delayWithMessages(int milliseconds) override;
    bool clearRunFolder(const QStringList &keep) override;
    std::optional<QString> lookUpHost(const QString &name) override;
    void NewConnectInitialize() override;
    int currentScreen() const override;
    void showScreen(int screen) override;
    void imagesChanged() override;

private:
    void showBanner(const QString &text);

    QMainWindow &window_;
    LinkSite &site_;
    QLabel *LAN_i1 = nullptr;
    bool linkDownShown_ = false;
    // Across the top of the screen while the values on it are not live; above every screen.
    QLabel *staleBanner_ = nullptr;
    std::unique_ptr<link_client::LinkClient> client_;
};

} // namespace orvex
