// The label printer library: TSPL as a printer reads it, and the ways a job leaves.
#include "outside/tsclib/label_spooler.h"
#include "outside/tsclib/transports.h"
#include "outside/tsclib/tsclib.h"
#include "platform/ini_file.h"
#include "tests/label_printing/tspl_reader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <latch>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Reports {
    std::mutex mutex;
    std::vector<tsclib::JobOutcome> outcomes;
    void add(const tsclib::JobOutcome &o)
    {
        const std::scoped_lock lock(mutex);
        outcomes.push_back(o);
    }
};

TEST(TsplJob, QuotedTextsCannotEndTheirCommand)
{
    struct Case {
        const char *name;
        std::string text;
        const char *quoted;   // nullptr: refused
    } cases[] = {
        {"plain", "12345678", "\"12345678\""},
        {"a quote is escaped", "AB\"C", "\"AB\\[\"]C\""},
        {"a line break would start a command", "12\r\nPRINT 1,100", nullptr},
        {"a lone line feed", "1\n2", nullptr},
        {"a NUL", std::string("1\0002", 3), nullptr},
        {"DEL", "1\x7f", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto quoted = tsclib::quotedText(c.text);
        if (c.quoted == nullptr)
            EXPECT_FALSE(quoted);
        else {
            ASSERT_TRUE(quoted);
            EXPECT_EQ(*quoted, QByteArray(c.quoted));
        }
    }
}

TEST(TsplJob, TextBecomesABitmapThatDecodesToInk)
{
    tsclib::TsplJob job;
    job.bitmap(5, 20, tsclib::renderText(QStringLiteral("标楷体"), 30, true, QStringLiteral("Orvex 42")));
    const auto commands = labels_test::readTspl(job.bytes());
    ASSERT_TRUE(commands);
    ASSERT_EQ(commands->size(), 1u);
    const labels_test::TsplCommand &bitmap = commands->front();
    EXPECT_TRUE(bitmap.line.startsWith(QStringLiteral("BITMAP 5,20,"))) << bitmap.line.toStdString();
    EXPECT_TRUE(bitmap.line.endsWith(QStringLiteral(",30,0"))) << "30 dots high, overwrite mode";
    const QRect ink = labels_test::inkBox(bitmap.picture);
    ASSERT_FALSE(ink.isEmpty()) << "the text region is not empty";
    EXPECT_GT(ink.width(), 40) << "eight characters of 30 dots are wider than that";
    EXPECT_LT(ink.width(), bitmap.picture.width() + 1);
    EXPECT_EQ(labels_test::inkBox(bitmap.picture.copy(0, 0, bitmap.picture.width(), 1)).height(), 0)
        << "the top row of a text is blank (most of it is white)";
}

TEST(TsplJob, EmptyTextOrZeroHeightSendsNoBitmap)
{
    tsclib::TsplJob job;
    job.bitmap(0, 0, tsclib::renderText(QStringLiteral("x"), 0, false, QStringLiteral("abc")));
    job.bitmap(0, 0, tsclib::renderText(QStringLiteral("x"), 30, false, QString()));
    EXPECT_TRUE(job.bytes().isEmpty());
}

class LabelLibrary : public ::testing::Test {
protected:
    QString out() const { return dir_.filePath(QStringLiteral("labels.prn")); }
    QTemporaryDir dir_;
    Reports reports_;
};

TEST_F(LabelLibrary, CallsTurnIntoCommandsInTheirOrder)
{
    tsclib::LabelSpooler spooler(tsclib::fileTransport(out()), [this](const auto &o) { reports_.add(o); });
    tsclib::Tsclib lib(spooler);
    EXPECT_EQ(lib.openport(QStringLiteral("TSC TTP-244 Plus")), 1);
    EXPECT_EQ(lib.clearbuffer(), 1);
    EXPECT_EQ(lib.sendcommand(QStringLiteral("DIRECTION 1")), 1);
    EXPECT_EQ(lib.windowsfont(5, 20, 30, 0, 2, 0, QStringLiteral("标楷体"), QStringLiteral("velno")), 1);
    EXPECT_EQ(lib.barcode(QStringLiteral("5"), QStringLiteral("80"), QStringLiteral("128"), QStringLiteral("80"), QStringLiteral("0"),
                          QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("12345678")),
              1);
    EXPECT_EQ(lib.printlabel(QStringLiteral("1"), QStringLiteral("1")), 1);
    EXPECT_EQ(lib.formfeed(), 1);
    EXPECT_EQ(lib.closeport(), 1);
    ASSERT_TRUE(spooler.waitIdle(10s));

    const auto commands = labels_test::readTspl(readAll(out()));
    ASSERT_TRUE(commands);
    QStringList lines;
    for (const auto &c : *commands)
        lines << (c.line.startsWith(QStringLiteral("BITMAP")) ? QStringLiteral("BITMAP") : c.line);
    EXPECT_EQ(lines, (QStringList{"CLS", "DIRECTION 1", "BITMAP", "BARCODE 5,80,\"128\",80,0,0,2,3,\"12345678\"", "PRINT 1,1",
                                  "FORMFEED"}));
    ASSERT_EQ(reports_.outcomes.size(), 1u);
    EXPECT_TRUE(reports_.outcomes[0].sent);
}

TEST_F(LabelLibrary, RefusedCallKeepsTheWholeJobFromThePrinter)
{
    std::vector<QString> refused;
    tsclib::LabelSpooler spooler(tsclib::fileTransport(out()), [this](const auto &o) { reports_.add(o); });
    tsclib::Tsclib lib(spooler, [&refused](const QString &why) { refused.push_back(why); });
    lib.openport(QStringLiteral("p"));
    lib.clearbuffer();
    EXPECT_EQ(lib.barcode(QStringLiteral("5"), QStringLiteral("80"), QStringLiteral("128"), QStringLiteral("80"), QStringLiteral("0"),
                          QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1\r\nPRINT 1,100")),
              0);
    lib.printlabel(QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_EQ(lib.closeport(), 0);
    // The next job is clean again.
    lib.openport(QStringLiteral("p"));
    lib.formfeed();
    EXPECT_EQ(lib.closeport(), 1);
    ASSERT_TRUE(spooler.waitIdle(10s));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_TRUE(refused[0].contains(QStringLiteral("control character"))) << refused[0].toStdString();
    EXPECT_EQ(readAll(out()), QByteArray("FORMFEED\r\n"));
    EXPECT_EQ(lib.formfeed(), 0) << "a call outside openport .. closeport is refused";
}

class BlockingTransport final : public tsclib::LabelTransport {
public:
    explicit BlockingTransport(std::latch &release) : release_(release) {}
    std::expected<void, QString> send(const QString &, const QByteArray &) override
    {
        release_.wait();
        return {};
    }

private:
    std::latch &release_;
};

TEST_F(LabelLibrary, AnAbsentPrinterNeitherBlocksTheCallerNorQueuesWithoutEnd)
{
    std::latch release(1);
    {
        tsclib::LabelSpooler spooler(std::make_unique<BlockingTransport>(release), [this](const auto &o) { reports_.add(o); });
        const auto start = std::chrono::steady_clock::now();
        // One job in the transport, kMaxQueued waiting, then refusals.
        for (size_t k = 0; k < tsclib::LabelSpooler::kMaxQueued + 3; ++k)
            spooler.submit(QStringLiteral("p"), QByteArray("PRINT 1,1\r\n"));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "submitting never waits for the printer";
        EXPECT_FALSE(spooler.waitIdle(50ms));
        release.count_down();
        ASSERT_TRUE(spooler.waitIdle(10s));
    }
    size_t sent = 0, refusedCount = 0;
    for (const auto &o : reports_.outcomes)
        (o.sent ? sent : refusedCount) += 1;
    EXPECT_GE(sent, tsclib::LabelSpooler::kMaxQueued);
    EXPECT_EQ(sent + refusedCount, tsclib::LabelSpooler::kMaxQueued + 3);
    EXPECT_GE(refusedCount, 2u);
}

// A transport that stays in its send until released, and says when it is gone. The latches are
// shared: the spooler's thread may still be counting down when the test has seen the count.
struct StuckLatches {
    std::latch entered{1};
    std::latch release{1};
    std::latch gone{1};
};

class StuckTransport final : public tsclib::LabelTransport {
public:
    explicit StuckTransport(std::shared_ptr<StuckLatches> latches) : latches_(std::move(latches)) {}
    ~StuckTransport() override { latches_->gone.count_down(); }
    std::expected<void, QString> send(const QString &, const QByteArray &) override
    {
        latches_->entered.count_down();
        latches_->release.wait();
        return {};
    }

private:
    std::shared_ptr<StuckLatches> latches_;
};

// The program ends while a printer does not answer: the exit waits a bounded time, the job
// waiting behind is reported as not sent, and the stuck one is never reported to a window
// that has gone.
TEST_F(LabelLibrary, AStuckPrinterDoesNotHoldTheExit)
{
    const auto latches = std::make_shared<StuckLatches>();
    auto spooler = std::make_unique<tsclib::LabelSpooler>(
        std::make_unique<StuckTransport>(latches), [this](const auto &o) { reports_.add(o); }, 50ms);
    spooler->submit(QStringLiteral("stuck"), QByteArray("PRINT 1,1\r\n"));
    spooler->submit(QStringLiteral("behind"), QByteArray("PRINT 1,1\r\n"));
    latches->entered.wait();
    spooler.reset();
    {
        const std::scoped_lock lock(reports_.mutex);
        ASSERT_EQ(reports_.outcomes.size(), 1u);
        EXPECT_EQ(reports_.outcomes[0].printerName, QStringLiteral("behind"));
        EXPECT_FALSE(reports_.outcomes[0].sent);
    }
    latches->release.count_down();
    latches->gone.wait();   // the thread ends by itself once the printer lets go
    const std::scoped_lock lock(reports_.mutex);
    EXPECT_EQ(reports_.outcomes.size(), 1u) << "nothing is reported after the spooler went";
}

// A print server on loopback that takes connections and never answers: they complete in the
// backlog, and nobody reads them.
struct SilentServer {
    SilentServer()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && ::listen(fd, 16) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(fd); }
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
};

// A print server that takes the connection and never answers: libcups gives up after the
// time-out set for it instead of waiting on.
TEST(CupsTransport, AServerThatNeverAnswersIsAnErrorAfterTheTimeOut)
{
    const SilentServer server;
    ASSERT_GT(server.port, 0);
    auto cups = tsclib::libCups(QStringLiteral("127.0.0.1"), server.port, 300);
    const auto start = std::chrono::steady_clock::now();
    const auto printed = cups->printRaw(QStringLiteral("TSC_TTP-244_Plus"), QStringLiteral("t"), QByteArray("CLS\r\n"));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(printed);
    // libcups is opened at the first label: it was there, and it asked the server.
    EXPECT_FALSE(printed.error().contains(QStringLiteral("cannot be opened"))) << printed.error().toStdString();
    // The bound is generous for a loaded machine; without a time-out libcups waits minutes.
    EXPECT_LT(took, 30s);
}

// One label took 128 s to fail against such a server, each request waiting its own time-out: the
// label as a whole has a deadline, and failing at it says that the server did not answer.
TEST(CupsTransport, AServerThatNeverAnswersFailsTheLabelAtItsDeadlineWithThatReason)
{
    const SilentServer server;
    ASSERT_GT(server.port, 0);
    // Each request alone could wait a minute; the label's deadline is what ends it.
    auto cups = tsclib::libCups(QStringLiteral("127.0.0.1"), server.port, 60000, 400);
    const auto printed = cups->printRaw(QStringLiteral("TSC_TTP-244_Plus"), QStringLiteral("t"), QByteArray("CLS\r\n"));
    ASSERT_FALSE(printed);
    EXPECT_EQ(printed.error(), QStringLiteral("the print server did not answer"));
}

// Through the print server CUPS_SERVER names, libcups opens connections of its own that our
// deadline does not govern: a label took 127 s against a server that accepts and never answers.
// The label is left to its thread at its deadline, and the next label is no slower.
TEST(CupsTransport, ASilentServerNamedByCupsServerFailsTheLabelNearItsDeadline)
{
    const SilentServer server;
    ASSERT_GT(server.port, 0);
    const QByteArray before = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(server.port));
    for (int label = 0; label < 2; ++label) {
        SCOPED_TRACE(label == 0 ? "the first label" : "the next one");
        // The server and port as CUPS is set up with them: the CUPS_SERVER path.
        auto cups = tsclib::libCups({}, 0, 5000, 1000);
        const auto start = std::chrono::steady_clock::now();
        const auto printed = cups->printRaw(QStringLiteral("TSC_TTP-244_Plus"), QStringLiteral("t"), QByteArray("CLS\r\n"));
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_FALSE(printed);
        EXPECT_EQ(printed.error(), QStringLiteral("the print server did not answer"));
        // The deadline and its grace, with room for a loaded machine; libcups alone waits minutes.
        EXPECT_LT(took, 8s);
    }
    if (before.isNull())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", before);
}

class FakeCups final : public tsclib::CupsApi {
public:
    QString queue;
    QByteArray job;
    QString failWith;
    std::expected<int, QString> printRaw(const QString &q, const QString &, const QByteArray &j) override
    {
        queue = q;
        job = j;
        if (!failWith.isEmpty())
            return std::unexpected(failWith);
        return 17;
    }
};

TEST(CupsTransport, PrinterNameOnlyEverNamesAQueue)
{
    struct Case {
        const char *name;
        QString printer;
        QString queue;
    } cases[] = {
        {"the design name", QStringLiteral("TSC TTP-244 Plus"), QStringLiteral("TSC_TTP-244_Plus")},
        {"a path stays a queue name", QStringLiteral("../../tmp/x"), QStringLiteral(".._.._tmp_x")},
        {"a URI stays a queue name", QStringLiteral("socket://10.0.0.1:9100"), QStringLiteral("socket:__10.0.0.1:9100")},
        {"tabs and hashes", QStringLiteral("a\tb#c"), QStringLiteral("a_b_c")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto fake = std::make_unique<FakeCups>();
        FakeCups *seen = fake.get();
        auto transport = tsclib::cupsTransport(std::move(fake));
        ASSERT_TRUE(transport->send(c.printer, QByteArray("CLS\r\n")));
        EXPECT_EQ(seen->queue, c.queue);
        EXPECT_EQ(seen->job, QByteArray("CLS\r\n"));
    }
}

TEST(CupsTransport, ServerRefusalIsReportedWithItsReason)
{
    auto fake = std::make_unique<FakeCups>();
    fake->failWith = QStringLiteral("The printer or class does not exist.");
    auto transport = tsclib::cupsTransport(std::move(fake));
    const auto sent = transport->send(QStringLiteral("Gone"), QByteArray("CLS\r\n"));
    ASSERT_FALSE(sent);
    EXPECT_TRUE(sent.error().contains(QStringLiteral("does not exist"))) << sent.error().toStdString();
    EXPECT_FALSE(transport->send(QStringLiteral("  "), QByteArray("CLS\r\n"))) << "no name, no queue";
}

// A printer port on loopback that reads one connection to its end.
class LoopbackPrinter {
public:
    LoopbackPrinter()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(fd_, 1);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackPrinter()
    {
        if (thread_.joinable())
            thread_.join();
        ::close(fd_);
    }
    quint16 port() const { return port_; }
    // Waits, bounded by the server's own time-outs, until the connection has ended.
    QByteArray received()
    {
        if (thread_.joinable())
            thread_.join();
        return received_;
    }

private:
    void serve()
    {
        pollfd waiting{fd_, POLLIN, 0};
        if (::poll(&waiting, 1, 10000) != 1)
            return;
        const int client = ::accept(fd_, nullptr, nullptr);
        char buffer[4096];
        for (;;) {
            pollfd readable{client, POLLIN, 0};
            if (::poll(&readable, 1, 10000) != 1)
                break;
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0)
                break;
            received_.append(buffer, n);
        }
        ::close(client);
    }
    int fd_ = -1;
    quint16 port_ = 0;
    QByteArray received_;
    std::thread thread_;
};

TEST(TcpTransport, JobArrivesWholeAtThePrinterPort)
{
    LoopbackPrinter printer;
    QByteArray job("CLS\r\n");
    job += QByteArray(200000, 'x');   // larger than one socket buffer
    job += "PRINT 1,1\r\n";
    auto transport = tsclib::tcpTransport(QStringLiteral("127.0.0.1"), printer.port(), 5000);
    ASSERT_TRUE(transport->send(QStringLiteral("ignored"), job));
    EXPECT_EQ(printer.received(), job);
}

TEST(TcpTransport, NobodyListeningIsAnError)
{
    quint16 closedPort = 0;
    {
        LoopbackPrinter printer;   // takes a free port, then lets it go
        closedPort = printer.port();
        auto transport = tsclib::tcpTransport(QStringLiteral("127.0.0.1"), printer.port(), 5000);
        ASSERT_TRUE(transport->send(QString(), QByteArray("x")));
    }
    auto transport = tsclib::tcpTransport(QStringLiteral("127.0.0.1"), closedPort, 2000);
    const auto sent = transport->send(QString(), QByteArray("CLS\r\n"));
    EXPECT_FALSE(sent);
}

TEST(TransportSettings, AdministratorChoiceIsCheckedBeforeUse)
{
    struct Case {
        const char *name;
        const char *ini;
        bool accepted;
    } cases[] = {
        {"no section means CUPS", "[Configure]\nx=1\n", true},
        {"file with a path", "[LabelPrinter]\nTransport=file\nFile=/tmp/labels.prn\n", true},
        {"file without a path", "[LabelPrinter]\nTransport=file\n", false},
        {"tcp with host and port", "[LabelPrinter]\nTransport=TCP\nHost=10.0.0.5\nPort=9100\n", true},
        {"tcp without host", "[LabelPrinter]\nTransport=tcp\n", false},
        {"tcp with a port past 65535", "[LabelPrinter]\nTransport=tcp\nHost=h\nPort=70000\n", false},
        {"unknown transport", "[LabelPrinter]\nTransport=lpt1\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto transport = tsclib::transportFromSettings(platform::IniFile::fromText(QString::fromLatin1(c.ini)));
        EXPECT_EQ(transport.has_value(), c.accepted);
    }
}

} // namespace
