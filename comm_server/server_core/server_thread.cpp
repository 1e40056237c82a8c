#include "comm_server/server_core/server_thread.h"

namespace merlo {

ServerThread::ServerThread(ServerContext &context, quint16 port) : server_(new LinkServer(context, port))
{
    thread_.setObjectName(QStringLiteral("LinkServer"));
    server_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, server_, &QObject::deleteLater);
}

ServerThread::~ServerThread()
{
    stop();
    if (!thread_.isRunning() && server_) {
        delete server_;
        server_ = nullptr;
    }
}

bool ServerThread::start()
{
    thread_.start();
    bool listening = false;
    QMetaObject::invokeMethod(server_, [this] { return server_->listen(); }, Qt::BlockingQueuedConnection, &listening);
    return listening;
}

void ServerThread::stop()
{
    if (!thread_.isRunning())
        return;
    QMetaObject::invokeMethod(server_, [this] { server_->stop(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    server_ = nullptr;   // deleted by the finished thread
}

bool ServerThread::closeIfIdle()
{
    if (!thread_.isRunning())
        return true;
    bool closed = false;
    QMetaObject::invokeMethod(server_, [this] { return server_->closeIfIdle(); }, Qt::BlockingQueuedConnection, &closed);
    return closed;
}

} // namespace merlo
