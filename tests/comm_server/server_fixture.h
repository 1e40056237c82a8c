// What the server tests share: a recorder of the window messages the client side posts, bounded
// waits that keep the test thread's events flowing, and a blocking client on loopback.
#pragma once

#include "platform/window_messages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

namespace server_test {

struct Posted {
    int message;
    std::intptr_t wParam;
    std::intptr_t lParam;
};

// Stands for the main window: keeps every window message posted to it.
class MessageRecorder : public QObject {
public:
    bool event(QEvent *event) override
    {
        if (event->type() != platform::WindowMessageEvent::eventType())
            return QObject::event(event);
        const auto *m = static_cast<platform::WindowMessageEvent *>(event);
        posted.push_back(Posted{m->message(), m->wParam(), m->lParam()});
        return true;
    }
    int count(int message) const
    {
        int n = 0;
        for (const Posted &p : posted)
            n += p.message == message ? 1 : 0;
        return n;
    }
    std::vector<Posted> posted;
};

// True once the condition holds; the test thread's events are handled meanwhile.
inline bool waitFor(const std::function<bool()> &condition, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

// Lets whatever is already on its way arrive, for checks that something did not happen.
inline void settle(int ms = 150)
{
    waitFor([] { return false; }, ms);
}

class TestClient {
public:
    explicit TestClient(quint16 port)
    {
        socket_.connectToHost(QHostAddress::LocalHost, port);
        connected_ = socket_.waitForConnected(5000);
    }
    bool connected() const { return connected_; }

    void send(const std::vector<uint8_t> &bytes)
    {
        socket_.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size()));
        socket_.waitForBytesWritten(5000);
    }
    void sendWords(std::initializer_list<uint16_t> words)
    {
        std::vector<uint8_t> bytes;
        for (uint16_t w : words) {
            bytes.push_back(static_cast<uint8_t>(w & 0xFF));
            bytes.push_back(static_cast<uint8_t>(w >> 8));
        }
        send(bytes);
    }
    // Exactly n bytes, or fewer when they do not come within the wait.
    QByteArray read(qsizetype n, int ms = 5000)
    {
        QByteArray got;
        QDeadlineTimer deadline(ms);
        while (got.size() < n && !deadline.hasExpired()) {
            if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
                break;
            got += socket_.read(n - got.size());
        }
        return got;
    }
    uint16_t readWord(int ms = 5000)
    {
        const QByteArray b = read(2, ms);
        return b.size() == 2 ? static_cast<uint16_t>(static_cast<uint8_t>(b[0]) | (static_cast<uint8_t>(b[1]) << 8)) : 0xFFFF;
    }
    // A line up to LF, the LF included.
    QByteArray readLine(int ms = 5000)
    {
        QByteArray line;
        while (!line.endsWith('\n')) {
            const QByteArray b = read(1, ms);
            if (b.isEmpty())
                break;
            line += b;
        }
        return line;
    }
    // Nothing arrives within the wait.
    bool silent(int ms = 200) { return socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(ms); }
    // The server closed the connection within the wait.
    bool closedByServer(int ms = 5000)
    {
        if (socket_.state() == QAbstractSocket::UnconnectedState)
            return true;
        socket_.waitForDisconnected(ms);
        return socket_.state() == QAbstractSocket::UnconnectedState;
    }
    void close()
    {
        socket_.disconnectFromHost();
        if (socket_.state() != QAbstractSocket::UnconnectedState)
            socket_.waitForDisconnected(2000);
    }
    QTcpSocket &socket() { return socket_; }

private:
    QTcpSocket socket_;
    bool connected_ = false;
};

} // namespace server_test
