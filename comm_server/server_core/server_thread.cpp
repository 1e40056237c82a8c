/*
 * Owns the link server and the thread it lives in, and runs the server's listen, stop and
 * closeIfIdle there through blocking queued calls. The caller waits for each result, so these
 * calls must come from another thread or they would deadlock.
 */
#include "comm_server/server_core/server_thread.h"

#include <QtGlobal>

namespace merlo {

void chooseServerEventLoop()
{
    qputenv("QT_NO_GLIB", "1");
}

ServerThread::ServerThread(ServerContext &context, quint16 port) : server_(std::make_unique<LinkServer>(context, port))
{
    thread_.setObjectName(QStringLiteral("LinkServer"));
    server_->moveToThread(&thread_);
}

ServerThread::~ServerThread()
{
    stop();
}

bool ServerThread::start()
{
    thread_.start();
    bool listening = false;
    QMetaObject::invokeMethod(server_.get(), [this] { return server_->listen(); }, Qt::BlockingQueuedConnection, &listening);
    return listening;
}

void ServerThread::stop()
{
    if (!thread_.isRunning())
        return;
    // The server must close its connections while its event loop still runs, so quitting comes
    // after this call has returned.
    QMetaObject::invokeMethod(server_.get(), [this] { server_->stop(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

bool ServerThread::closeIfIdle()
{
    if (!thread_.isRunning())
        return true;
    bool closed = false;
    QMetaObject::invokeMethod(server_.get(), [this] { return server_->closeIfIdle(); }, Qt::BlockingQueuedConnection, &closed);
    return closed;
}

} // namespace merlo
