// Merlo_Server as a program: one copy per machine, and its end after the last client.
#include "download_client.h"
#include "platform/listen_note.h"
#include "platform/window_marks.h"
#include "tests/support/process_readings.h"
#include "tests/support/program_process.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>

#include <functional>
#include <memory>

namespace {

using namespace server_test;

class ServerProcessTest : public ProgramProcessTest {
protected:
    QProcess *start(const QString &logName, quint16 port = 0)
    {
        QProcessEnvironment env = programEnvironment();
        env.insert("ZEMLOR_LINK_LOG", root_ + "/" + logName);
        return launch(QStringLiteral("Merlo_Server"), {"--port", QString::number(port)}, env);
    }

    // The port the copy logged once it listened; 0 when it did not within the wait.
    quint16 portFromLog(const QString &logName, int ms = 15000) const
    {
        quint16 port = 0;
        waitFor([&] { return (port = testing_support::openedPort(root_ + "/" + logName)) != 0; }, ms);
        return port;
    }
};

TEST_F(ServerProcessTest, SecondCopyEndsAtOnceAndTheFirstKeepsItsClient)
{
    QProcess *first = start("first.log");
    const quint16 port = portFromLog("first.log");
    ASSERT_NE(port, 0);
    TestClient client(port);
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(downloadProject(client).done) << "registered before the second copy starts";

    QProcess *second = start("second.log");
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_FALSE(QFile::exists(root_ + "/second.log")) << "the second copy showed and logged nothing";
    EXPECT_FALSE(QFile::exists(root_ + "/messages.log"));

    EXPECT_EQ(first->state(), QProcess::Running);
    const DownloadResult again = downloadProject(client);
    EXPECT_TRUE(again.done) << "the client is still served: " << again.fault.toStdString();
    EXPECT_TRUE(platform::WindowMark::exists("TZem_OPC_Server", "Merlo_Server"));
}

TEST_F(ServerProcessTest, EndsAboutASecondAfterTheLastClient)
{
    QProcess *server = start("server.log");
    const quint16 port = portFromLog("server.log");
    ASSERT_NE(port, 0);
    TestClient a(port);
    TestClient b(port);
    ASSERT_TRUE(a.connected() && b.connected());
    a.close();
    EXPECT_FALSE(server->waitForFinished(1800)) << "one client is still there";
    b.close();
    ASSERT_TRUE(server->waitForFinished(10000));
    EXPECT_EQ(server->exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(registryText().contains("A6_COM=7")) << "the AUX ports are written at the end";
    EXPECT_FALSE(platform::WindowMark::exists("TZem_OPC_Server", "Merlo_Server"));
}

// A copy that could not write its mark ended at once with status 0 and no word, as if another
// copy ran: it names the path and the reason now, and ends with a failure status.
TEST_F(ServerProcessTest, AMarkThatCannotBeWrittenIsSaidAndEndsWithAFailure)
{
    const QString mark = root_ + "/run/TZem_OPC_Server@Merlo_Server.mark";
    ASSERT_TRUE(QDir().mkpath(mark)) << "a folder where the mark file goes";
    QProcess *server = start("unwritable.log");
    ASSERT_TRUE(server->waitForFinished(15000));
    EXPECT_EQ(server->exitCode(), 1);
    QFile messages(root_ + "/messages.log");
    ASSERT_TRUE(messages.open(QIODevice::ReadOnly));
    const QString said = QString::fromUtf8(messages.readAll());
    EXPECT_TRUE(said.contains("caption=Merlo_Server | text=cannot write " + mark + ": Is a directory")) << said.toStdString();
    EXPECT_FALSE(QFile::exists(root_ + "/unwritable.log")) << "it served nobody";
}

// The copy that finds its port taken says so and ends, giving its mark back, so that a later
// start in the same machine root is not turned away by a copy that serves nobody.
TEST_F(ServerProcessTest, PortInUseEndsTheCopyAfterItsMessageAndFreesItsMark)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    QProcess *blocked = start("blocked.log", holder.serverPort());
    ASSERT_TRUE(blocked->waitForFinished(15000)) << "the copy without its port ends";
    EXPECT_NE(blocked->exitCode(), 0);
    QFile messages(root_ + "/messages.log");
    ASSERT_TRUE(messages.open(QIODevice::ReadOnly));
    EXPECT_TRUE(messages.readAll().contains("caption=OpenPortError"));
    EXPECT_FALSE(platform::WindowMark::exists("TZem_OPC_Server", "Merlo_Server"));
    // The Orvex that started it reads why, its box being where nobody may see it.
    const auto why = platform::listenFailure();
    ASSERT_TRUE(why.has_value());
    EXPECT_TRUE(why->startsWith(QStringLiteral("TCP%1: ").arg(holder.serverPort()))) << why->toStdString();
    EXPECT_GT(why->size(), QStringLiteral("TCP%1: ").arg(holder.serverPort()).size()) << "with the socket layer's reason";

    QProcess *next = start("next.log");
    EXPECT_NE(portFromLog("next.log"), 0) << "the next start serves";
    EXPECT_FALSE(platform::listenFailure().has_value()) << "a server that listens takes the old word away";
    next->terminate();
    next->waitForFinished(10000);
}

// Orvex started it and shows its reason: the copy says nothing of its own that would wait for an
// OK behind Orvex's full screen, and ends at once.
TEST_F(ServerProcessTest, ACopyOrvexStartedLeavesItsPortFailureToOrvexAndEndsWithoutABox)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    QProcessEnvironment env = programEnvironment();
    env.insert("ZEMLOR_LINK_LOG", root_ + "/from-orvex.log");
    QProcess *blocked = launch(QStringLiteral("Merlo_Server"), {"--from-orvex", "--port", QString::number(holder.serverPort())}, env);
    ASSERT_TRUE(blocked->waitForFinished(15000));
    EXPECT_NE(blocked->exitCode(), 0);
    EXPECT_FALSE(QFile::exists(messageLogPath())) << messageLog().toStdString();
    const auto why = platform::listenFailure();
    ASSERT_TRUE(why.has_value());
    EXPECT_TRUE(why->startsWith(QStringLiteral("TCP%1: ").arg(holder.serverPort()))) << why->toStdString();
    EXPECT_FALSE(platform::WindowMark::exists("TZem_OPC_Server", "Merlo_Server"));
}

struct EndCase {
    const char *name;
    // Ends the server, a client connected to it.
    std::function<void(QProcess *, std::unique_ptr<TestClient> &)> end;
};

// A server that has ended leaves its port to the next one at once, whichever side closed the
// last connection first: nothing of the old one (a lingering socket, a connection's TIME_WAIT)
// keeps a restart from listening.
TEST_F(ServerProcessTest, ARestartRightAfterTheEndListensOnTheSamePort)
{
    const EndCase cases[] = {
        {"the last client left", [](QProcess *, std::unique_ptr<TestClient> &client) { client->close(); }},
        {"ended by a signal with the client still there",
         [](QProcess *server, std::unique_ptr<TestClient> &) { server->terminate(); }},
    };
    quint16 port = 0;
    for (const EndCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString log = QStringLiteral("%1.log").arg(c.name).replace(' ', '_');
        QProcess *server = start(log, port);
        port = portFromLog(log);
        ASSERT_NE(port, 0);
        auto client = std::make_unique<TestClient>(port);
        ASSERT_TRUE(client->connected());
        c.end(server, client);
        ASSERT_TRUE(server->waitForFinished(10000));
        EXPECT_EQ(server->exitCode(), 0);

        QProcess *next = start("next-" + log, port);
        EXPECT_EQ(portFromLog("next-" + log), port) << "the restart listens on the port the old one had";
        EXPECT_FALSE(platform::listenFailure().has_value());
        next->terminate();
        ASSERT_TRUE(next->waitForFinished(10000));
    }
}

TEST_F(ServerProcessTest, ClientInTheLastSecondKeepsItsServer)
{
    QProcess *server = start("server.log");
    const quint16 port = portFromLog("server.log");
    ASSERT_NE(port, 0);
    auto first = std::make_unique<TestClient>(port);
    ASSERT_TRUE(first->connected());
    ASSERT_TRUE(downloadProject(*first).done);
    first->close();
    TestClient late(port);
    ASSERT_TRUE(late.connected());
    ASSERT_TRUE(downloadProject(late).done);
    EXPECT_FALSE(server->waitForFinished(2500)) << "the client that came within the second is served";
    EXPECT_FALSE(late.closedByServer(100));
    late.close();
    EXPECT_TRUE(server->waitForFinished(10000)) << "its end ends the server";
}

} // namespace
