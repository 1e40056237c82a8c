// The thread the link server runs in, so that neither the main window nor the pollers' waits
// hold up a client, and no client holds up the window.
#pragma once

#include "comm_server/server_core/link_server.h"

#include <QThread>

#include <memory>

namespace merlo {

// Called before the application object is made: the program's threads run Qt's own event loop,
// not GLib's. Each broadcast and each chunk request wakes the server's thread, and GLib's loop
// costs that wake-up more than a block costs to send (eight clients, batches of 100 blocks: 1.3
// to 1.6 times a plain C sender's time with it, 0.9 without). Nothing in the server needs GLib.
void chooseServerEventLoop();

class ServerThread {
public:
    ServerThread(ServerContext &context, quint16 port);
    ~ServerThread();
    ServerThread(const ServerThread &) = delete;
    ServerThread &operator=(const ServerThread &) = delete;

    // Starts the thread and listens; false when the port cannot be opened.
    bool start();
    // Closes every connection and the listener, then ends the thread.
    void stop();
    // In the server's thread; see LinkServer::closeIfIdle.
    bool closeIfIdle();

    // Lives as long as this object, also after stop, so that late broadcasts find it; after
    // stop they go nowhere.
    LinkServer &server() { return *server_; }

private:
    QThread thread_;
    std::unique_ptr<LinkServer> server_;   // in thread_ while it runs
};

} // namespace merlo
