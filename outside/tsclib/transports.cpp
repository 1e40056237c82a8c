#include "outside/tsclib/transports.h"

#include "platform/ini_file.h"
#include "platform/library_calls.h"

#include <QFile>
#include <QTcpSocket>

#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/socket.h>

namespace tsclib {

QString cupsQueueName(const QString &printerName)
{
    QString queue;
    for (const QChar c : printerName.trimmed())
        queue += c.unicode() <= 0x20 || c == QLatin1Char('/') || c == QLatin1Char('#') || c.unicode() == 0x7F ? QChar(u'_') : c;
    return queue;
}

namespace {

// The CUPS calls the raw queue needs. libcups and what it loads (Kerberos, Avahi, GnuTLS) are
// opened at the first label, not at every start of a program that may never print one.
struct CupsCalls {
    decltype(&::cupsServer) server;
    decltype(&::ippPort) port;
    decltype(&::cupsEncryption) encryption;
    decltype(&::httpConnect2) connect;
    decltype(&::httpSetTimeout) setTimeout;
    decltype(&::httpClose) close;
    decltype(&::cupsAddOption) addOption;
    decltype(&::cupsFreeOptions) freeOptions;
    decltype(&::cupsCreateJob) createJob;
    decltype(&::cupsStartDocument) startDocument;
    decltype(&::cupsWriteRequestData) writeRequestData;
    decltype(&::cupsFinishDocument) finishDocument;
    decltype(&::cupsLastErrorString) lastErrorString;
};

bool bindCups(CupsCalls &c, QLibrary &library)
{
    using platform::findCall;
    return findCall(library, c.server, "cupsServer") && findCall(library, c.port, "ippPort")
           && findCall(library, c.encryption, "cupsEncryption") && findCall(library, c.connect, "httpConnect2")
           && findCall(library, c.setTimeout, "httpSetTimeout") && findCall(library, c.close, "httpClose")
           && findCall(library, c.addOption, "cupsAddOption") && findCall(library, c.freeOptions, "cupsFreeOptions")
           && findCall(library, c.createJob, "cupsCreateJob") && findCall(library, c.startDocument, "cupsStartDocument")
           && findCall(library, c.writeRequestData, "cupsWriteRequestData")
           && findCall(library, c.finishDocument, "cupsFinishDocument")
           && findCall(library, c.lastErrorString, "cupsLastErrorString");
}

std::expected<const CupsCalls *, QString> cups()
{
    static platform::LibraryCalls<CupsCalls> library("cups", 2, bindCups);
    return library.get();
}

class LibCupsApi final : public CupsApi {
public:
    LibCupsApi(QString server, int port, int timeoutMs, int jobDeadlineMs)
        : server_(std::move(server)), port_(port), timeoutMs_(timeoutMs), jobDeadlineMs_(jobDeadlineMs)
    {
    }

    // libcups opens connections of its own besides ours (looking the queue up, for one), and each
    // of them waits its own minute whatever our deadline says: against a server that accepts and
    // never answers a label took two minutes. So the label runs on a thread of its own, and is
    // left to it when the deadline has passed; the thread ends when libcups gives up, and reports
    // to nobody. A few such threads at most wait at once: past them a label fails at once.
    std::expected<int, QString> printRaw(const QString &queue, const QString &title, const QByteArray &job) override
    {
        // Never destroyed: a thread left behind may still report to it while the program exits.
        static Abandoned &abandoned = *new Abandoned;
        const auto outcome = std::make_shared<Outcome>();
        {
            const std::scoped_lock hold(abandoned.lock);
            if (abandoned.waiting >= kMostAbandoned)
                return std::unexpected(notAnswered());
        }
        std::thread([outcome, server = server_, port = port_, timeoutMs = timeoutMs_, deadlineMs = jobDeadlineMs_, queue,
                     title, job] {
            auto result = printNow(server, port, timeoutMs, deadlineMs, queue, title, job);
            const std::scoped_lock hold(abandoned.lock);
            if (outcome->left) {
                --abandoned.waiting;
                return;
            }
            outcome->result = std::move(result);
            abandoned.done.notify_all();
        }).detach();
        std::unique_lock hold(abandoned.lock);
        // The label's own deadline ends its waits inside libcups where it can; the grace lets the
        // reason it gives arrive.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(jobDeadlineMs_) + kGrace;
        if (!abandoned.done.wait_until(hold, until, [&] { return outcome->result.has_value(); })) {
            outcome->left = true;
            ++abandoned.waiting;
            return std::unexpected(notAnswered());
        }
        return std::move(*outcome->result);
    }

private:
    // What one label's thread hands back, unless the label has left it.
    struct Outcome {
        std::optional<std::expected<int, QString>> result;
        bool left = false;
    };
    // The threads of labels that passed their deadline, still waiting inside libcups.
    struct Abandoned {
        std::mutex lock;
        std::condition_variable done;
        int waiting = 0;
    };
    static constexpr int kMostAbandoned = 4;
    static constexpr std::chrono::milliseconds kGrace{500};

    static std::expected<int, QString> printNow(const QString &server, int serverPort, int timeoutMs, int jobDeadlineMs,
                                                const QString &queue, const QString &title, const QByteArray &job)
    {
        // A connection of our own, so that connecting and every answer wait at most the time-out.
        const auto loaded = cups();
        if (!loaded)
            return std::unexpected(QStringLiteral("the CUPS library cannot be opened: ") + loaded.error());
        const CupsCalls &c = **loaded;
        const QByteArray host = server.isEmpty() ? QByteArray(c.server()) : server.toUtf8();
        const int port = serverPort > 0 ? serverPort : c.port();
        // One deadline for the whole label: each of its four requests waiting its own time-out
        // made a server that never answers cost minutes.
        Deadline deadline{std::chrono::steady_clock::now() + std::chrono::milliseconds(jobDeadlineMs), timeoutMs, {}};
        int cancel = 0;
        http_t *http = c.connect(host.constData(), port, nullptr, AF_UNSPEC, c.encryption(), 1, deadline.waitMs(), &cancel);
        if (http == nullptr)
            return std::unexpected(deadline.passed() ? notAnswered()
                                                     : QStringLiteral("no answer from the print server %1: %2")
                                                           .arg(QString::fromUtf8(host), reason(c)));
        auto result = printOn(c, http, queue, title, job, deadline);
        c.close(http);
        return result;
    }

    struct Deadline {
        std::chrono::steady_clock::time_point at;
        int stepMs;
        std::chrono::steady_clock::time_point stepStart;
        bool passed() const { return std::chrono::steady_clock::now() >= at; }
        // libcups asks again at every wait that ran out, retries included: the request goes on
        // waiting while neither its own time-out nor the label's deadline has passed.
        bool keepWaiting() const
        {
            const auto now = std::chrono::steady_clock::now();
            return now < at && now - stepStart < std::chrono::milliseconds(stepMs);
        }
        // A step's wait: its own time-out, or what is left of the label's, whichever is shorter.
        int waitMs() const
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at - std::chrono::steady_clock::now()).count();
            // A millisecond past the deadline, so that a wait that ran out finds it passed.
            return static_cast<int>(std::clamp<long long>(left + 1, 1, stepMs));
        }
    };

    static QString notAnswered() { return QStringLiteral("the print server did not answer"); }
    static constexpr double kWaitSliceSeconds = 0.1;

    static std::expected<int, QString> printOn(const CupsCalls &c, http_t *http, const QString &queue,
                                               const QString &title, const QByteArray &job, Deadline &deadline)
    {
        // Waits are cut in short slices, each ending with the question whether to go on.
        c.setTimeout(
            http, kWaitSliceSeconds,
            [](http_t *, void *data) { return static_cast<const Deadline *>(data)->keepWaiting() ? 1 : 0; }, &deadline);
        const auto step = [&] {
            deadline.stepStart = std::chrono::steady_clock::now();
            return !deadline.passed();
        };
        const auto failed = [&] { return std::unexpected(deadline.passed() ? notAnswered() : reason(c)); };
        const QByteArray name = queue.toUtf8();
        const QByteArray jobTitle = title.toUtf8();
        if (!step())
            return std::unexpected(notAnswered());
        cups_option_t *options = nullptr;
        int count = c.addOption("raw", "true", 0, &options);
        const int id = c.createJob(http, name.constData(), jobTitle.constData(), count, options);
        c.freeOptions(count, options);
        if (id == 0)
            return failed();
        if (!step())
            return std::unexpected(notAnswered());
        if (c.startDocument(http, name.constData(), id, jobTitle.constData(), CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE)
            return failed();
        if (!step())
            return std::unexpected(notAnswered());
        if (c.writeRequestData(http, job.constData(), static_cast<size_t>(job.size())) != HTTP_STATUS_CONTINUE) {
            c.finishDocument(http, name.constData());
            return failed();
        }
        if (!step())
            return std::unexpected(notAnswered());
        if (c.finishDocument(http, name.constData()) != IPP_STATUS_OK)
            return failed();
        return id;
    }

    static QString reason(const CupsCalls &c) { return QString::fromUtf8(c.lastErrorString()); }

    QString server_;
    int port_;
    int timeoutMs_;
    int jobDeadlineMs_;
};

class CupsTransport final : public LabelTransport {
public:
    explicit CupsTransport(std::unique_ptr<CupsApi> api) : api_(std::move(api)) {}
    std::expected<void, QString> send(const QString &printerName, const QByteArray &job) override
    {
        const QString queue = cupsQueueName(printerName);
        if (queue.isEmpty())
            return std::unexpected(QStringLiteral("no printer is named"));
        const auto id = api_->printRaw(queue, QStringLiteral("Orvex label"), job);
        if (!id)
            return std::unexpected(QStringLiteral("CUPS queue %1: %2").arg(queue, id.error()));
        return {};
    }

private:
    std::unique_ptr<CupsApi> api_;
};

class TcpTransport final : public LabelTransport {
public:
    TcpTransport(QString host, quint16 port, int timeoutMs) : host_(std::move(host)), port_(port), timeoutMs_(timeoutMs) {}
    std::expected<void, QString> send(const QString &, const QByteArray &job) override
    {
        QTcpSocket socket;
        socket.connectToHost(host_, port_);
        if (!socket.waitForConnected(timeoutMs_))
            return std::unexpected(failure(socket));
        qint64 written = 0;
        while (written < job.size()) {
            const qint64 n = socket.write(job.constData() + written, job.size() - written);
            if (n < 0)
                return std::unexpected(failure(socket));
            written += n;
        }
        while (socket.bytesToWrite() > 0)
            if (!socket.waitForBytesWritten(timeoutMs_))
                return std::unexpected(failure(socket));
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(timeoutMs_);
        return {};
    }

private:
    QString failure(const QTcpSocket &socket) const
    {
        return QStringLiteral("printer %1:%2: %3").arg(host_).arg(port_).arg(socket.errorString());
    }
    QString host_;
    quint16 port_;
    int timeoutMs_;
};

class FileTransport final : public LabelTransport {
public:
    explicit FileTransport(QString path) : path_(std::move(path)) {}
    std::expected<void, QString> send(const QString &, const QByteArray &job) override
    {
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return std::unexpected(QStringLiteral("%1: %2").arg(path_, file.errorString()));
        if (file.write(job) != job.size() || !file.flush())
            return std::unexpected(QStringLiteral("%1: %2").arg(path_, file.errorString()));
        file.close();
        if (file.error() != QFileDevice::NoError)
            return std::unexpected(QStringLiteral("%1: %2").arg(path_, file.errorString()));
        return {};
    }

private:
    QString path_;
};

} // namespace

std::unique_ptr<CupsApi> libCups(QString server, int port, int timeoutMs, int jobDeadlineMs)
{
    return std::make_unique<LibCupsApi>(std::move(server), port, timeoutMs, jobDeadlineMs);
}
std::unique_ptr<LabelTransport> cupsTransport(std::unique_ptr<CupsApi> api) { return std::make_unique<CupsTransport>(std::move(api)); }
std::unique_ptr<LabelTransport> tcpTransport(QString host, quint16 port, int timeoutMs)
{
    return std::make_unique<TcpTransport>(std::move(host), port, timeoutMs);
}
std::unique_ptr<LabelTransport> fileTransport(QString path) { return std::make_unique<FileTransport>(std::move(path)); }

std::expected<std::unique_ptr<LabelTransport>, QString> transportFromSettings(const platform::IniFile &ini)
{
    const QString section = QStringLiteral("LabelPrinter");
    const QString kind = ini.readString(section, QStringLiteral("Transport"), QStringLiteral("cups")).trimmed().toLower();
    if (kind == QLatin1String("cups"))
        return cupsTransport(libCups());
    if (kind == QLatin1String("tcp")) {
        const QString host = ini.readString(section, QStringLiteral("Host"), QString()).trimmed();
        const int port = ini.readInteger(section, QStringLiteral("Port"), 9100);
        if (host.isEmpty() || port <= 0 || port > 65535)
            return std::unexpected(QStringLiteral("[LabelPrinter] Transport=tcp needs Host and a Port of 1..65535"));
        return tcpTransport(host, static_cast<quint16>(port));
    }
    if (kind == QLatin1String("file")) {
        const QString path = ini.readString(section, QStringLiteral("File"), QString()).trimmed();
        if (path.isEmpty())
            return std::unexpected(QStringLiteral("[LabelPrinter] Transport=file needs File"));
        return fileTransport(path);
    }
    return std::unexpected(QStringLiteral("[LabelPrinter] Transport=%1 is not cups, tcp or file").arg(kind));
}

} // namespace tsclib
