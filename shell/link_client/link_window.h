// What the link client needs of Orvex's main window. Called on the main thread only.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace link_client {

enum class Notice : uint8_t { Information, Warning };

class LinkWindow {
public:
    virtual ~LinkWindow() = default;

    virtual bool chineseUI() const = 0;
    virtual QString runFolder() const = 0;                      // no trailing separator

    virtual QString statusText() const = 0;                     // pStatus1
    virtual void setStatusText(const QString &text) = 0;
    virtual bool connectEnabled() const = 0;                    // GoToNew
    virtual void setConnectEnabled(bool enabled) = 0;
    virtual void toggleLinkIcon() = 0;                          // LAN_i1 blinks while frames come
    virtual void showLinkDown() = 0;                            // LAN_i1 shows the link closed
    // False while the link is interrupted or closed: the values on the screen are the last ones
    // read and are shown as such; true again once frames come.
    virtual void showValuesLive(bool live) = 0;
    // The server's link is open but nothing comes over it: the server is running, and the PLC
    // link it relays has stopped answering. Lamp and banner say so; the next frames end it.
    virtual void showPlcSilent() = 0;
    virtual void focusForwardingPort() = 0;                     // TCPPort

    virtual void showMessage(const QString &caption, const QString &text, Notice icon) = 0;
    virtual bool askYesNo(const QString &caption, const QString &text) = 0;

    virtual bool startProgram(const QString &name, const QStringList &arguments) = 0;
    // Why the Merlo_Server started last could not listen, in its own words; none when it
    // listened or left no word.
    virtual std::optional<QString> serverListenFailure() = 0;
    // Waits while the window goes on handling its events.
    virtual void delayWithMessages(int milliseconds) = 0;
    // Empties the run folder but for the entries of its own named in keep.
    virtual bool clearRunFolder(const QStringList &keep) = 0;
    // The IP of the row of table Server with this Name.
    virtual std::optional<QString> lookUpHost(const QString &name) = 0;

    // The load after a project download.
    virtual void NewConnectInitialize() = 0;
    virtual int currentScreen() const = 0;
    virtual void showScreen(int screen) = 0;
    // Blocks from the link changed the images: LinkClient::takeImageChanges says where.
    virtual void imagesChanged() = 0;
};

} // namespace link_client
