// The thread the link server runs in, so that neither the main window nor the pollers' waits
// hold up a client, and no client holds up the window.
#pragma once

#include "comm_server/server_core/link_server.h"

#include <QThread>

#include <memory>

namespace merlo {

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
