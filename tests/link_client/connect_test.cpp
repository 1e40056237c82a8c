// The Connect button: the port, the host from table Server, Merlo_Server started and waited
// for, a failed connect, and a press while connected.
#include "link_fixture.h"

#include "platform/access_database.h"
#include "shell/link_client/server_hosts.h"

#include <QSqlQuery>
#include <QTimer>

namespace {

using namespace link_testing;
using link_client::ConnectRequest;
using link_client::LinkMode;

// One row of the port table. The expected port is 64 bits wide because linkPort returns sums that
// no TCP port can hold, and those have to be compared unclipped.
struct PortCase {
    const char *name;
    LinkMode mode;
    bool remote;
    // Text, as typed in the box: an empty one counts as 0, so "" with start port 7 gives 7.
    QString forwarding;
    int startPort;
    int64_t port;
};

// The local rows carry forwarding port 50000 and start port 1 too, so the fixed 36502 and 6666
// show that both are ignored unless remote is set. Remote rows add the two whatever the mode:
// 50000 + 20000 gives 70000, returned as it is, since refusing it is left to GoToNewClick. A
// number too long for 64 bits stops at the largest int64_t, and adding the start port must not
// wrap it to a negative one.
TEST(LinkPort, FixedPerModeOrForwardingPlusStartPortWhenRemote)
{
    const PortCase cases[] = {
        {"panel mode", LinkMode::Panel, false, "50000", 1, 36502},
        {"client mode", LinkMode::Client, false, "50000", 1, 6666},
        {"remote, start port 1", LinkMode::Panel, true, "50000", 1, 50001},
        {"remote, forwarding 50000 + 20000", LinkMode::Client, true, "50000", 20000, 70000},
        {"remote, empty forwarding port", LinkMode::Client, true, "", 7, 7},
        {"remote, more digits than a number holds", LinkMode::Client, true, "99999999999999999999", 1,
         std::numeric_limits<int64_t>::max()},
    };
    for (const PortCase &c : cases) {
        ConnectRequest request;
        request.mode = c.mode;
        request.remote = c.remote;
        request.forwardingPort = c.forwarding;
        request.startPort = c.startPort;
        EXPECT_EQ(link_client::linkPort(request), c.port) << c.name;
    }
}

// The lookup tells upper from lower case and gives nullopt, not an empty string, for a name
// without a row. "Localhost" must resolve although this test inserts no row for it.
TEST(ServerHosts, TheNameIsLookedUpExactlyAndBoundNotSpliced)
{
    // Declared before the database, so it is destroyed after it: the file is let go before its
    // folder is removed.
    QTemporaryDir dir;
    auto database = platform::AccessDatabase::open(dir.path() + "/UseData.mdb", platform::userDataSchema());
    ASSERT_TRUE(database);
    QSqlQuery insert(database->database());
    // The placeholders are filled in order, IP first and then Name; swapped bindings would store
    // the name as the address.
    ASSERT_TRUE(insert.prepare("INSERT INTO Server (IP, Name) VALUES (?, ?)"));
    insert.addBindValue("10.1.2.3");
    insert.addBindValue("Plant 'A'");
    ASSERT_TRUE(insert.exec());
    // The quotes in "Plant 'A'" would break a statement built by joining strings, and "x' OR
    // '1'='1" would then match a row it does not name. Bound as values, the first finds its row
    // and the second finds none.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"Localhost", "127.0.0.1"},
        {"Plant 'A'", "10.1.2.3"},
        {"plant 'a'", std::nullopt},
        {"x' OR '1'='1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[name, ip] : cases)
        EXPECT_EQ(link_client::lookUpServerHost(database->database(), name), ip) << name.toStdString();
}

class ConnectButton : public LinkTest {
protected:
    // Starts from a client request to keep its loopback host, then switches the mode. The panel
    // port has to be set as well, or the link would go to the fixed 36502 instead of the test
    // server's own port.
    ConnectRequest panelRequest(uint16_t port) const
    {
        ConnectRequest request = clientRequest(port);
        request.mode = LinkMode::Panel;
        request.panelPort = port;
        return request;
    }
};

// 50000 + 20000 = 70000 is over the limit, so the press ends with a warning and the focus in the
// forwarding port box. The button stays enabled for another try.
TEST_F(ConnectButton, ARemotePortAbove65535IsRefusedBeforeAnyConnect)
{
    // Port 1 plays no part here: once remote is set, the port comes from the forwarding and start
    // ports.
    ConnectRequest request = clientRequest(1);
    request.remote = true;
    request.forwardingPort = "50000";
    request.startPort = 20000;
    client_->GoToNewClick(request);
    ASSERT_EQ(window_.messages.size(), 1u);
    EXPECT_EQ(window_.messages[0].caption, QStringLiteral("Port number setting error"));
    EXPECT_EQ(window_.messages[0].text, QStringLiteral("The remote router forwarded the starting port number + "
                                                       "forwarding port number greater than 65535!"));
    EXPECT_EQ(window_.messages[0].icon, link_client::Notice::Warning);
    EXPECT_EQ(window_.forwardingPortFocused, 1);
    EXPECT_TRUE(window_.connectButton);
    EXPECT_FALSE(client_->connected());
    // A connect that was tried and failed leaves an event, so an empty log shows that none was
    // tried.
    EXPECT_TRUE(events_.all().isEmpty());
}

struct FailureCase {
    const char *name;
    LinkMode mode;
    QString host;
    // Depends on the mode and on the host as typed, not on the address it resolves to.
    bool asksForLocalServer;
};

TEST_F(ConnectButton, AFailedConnectTellsTheOperatorAndOffersALocalServerOnlyForTheLocalHost)
{
    window_.hosts = {{"Localhost", "127.0.0.1"}, {"localhost", "127.0.0.1"}};
    const FailureCase cases[] = {
        {"client mode, 127.0.0.1", LinkMode::Client, "127.0.0.1", true},
        {"client mode, Localhost", LinkMode::Client, "Localhost", true},
        {"client mode, localhost in lower case", LinkMode::Client, "localhost", false},
        {"panel mode, 127.0.0.1", LinkMode::Panel, "127.0.0.1", false},
    };
    // Has a port of its own but does not listen until told to, so connects to it are refused.
    TestLinkServer nobody(TestLinkServer::Listen::Later);
    for (const FailureCase &c : cases) {
        // One window serves the whole loop; without clearing, the counts below would include the
        // previous case.
        window_.messages.clear();
        window_.questions.clear();
        ConnectRequest request = clientRequest(nobody.port(), c.host);
        request.mode = c.mode;
        // Both modes get the same closed port, so the mode changes the outcome and not the target.
        request.panelPort = nobody.port();
        client_->GoToNewClick(request);
        ASSERT_EQ(window_.messages.size(), 1u) << c.name;
        EXPECT_EQ(window_.messages[0].caption, QStringLiteral("Orvex")) << c.name;
        EXPECT_EQ(window_.messages[0].text, QStringLiteral("Unable to connect to the server, please try again!")) << c.name;
        EXPECT_TRUE(events_.contains(QStringLiteral("Failed to connect to server or other has interrupt transmission!"))) << c.name;
        EXPECT_TRUE(window_.connectButton) << c.name;
        EXPECT_EQ(window_.questions, c.asksForLocalServer ? QStringList{"Start Local Server ?"} : QStringList{}) << c.name;
    }
    // The questions were answered No, the window's default, so ZemlorServer must not be started.
    // The list need not be empty: panel mode tries to start Merlo_Server at the press.
    EXPECT_FALSE(window_.programsStarted.contains("ZemlorServer"));
}

// One failed connect, with the word the started server left and the text expected from it. Only
// panel mode uses that word, because only there does the press start Merlo_Server.
struct ListenCase {
    const char *name;
    LinkMode mode;
    bool chinese;
    std::optional<QString> left;   // what the started server left
    QString message;
    QString event;                 // empty: no event of its own
};

// Merlo_Server's box about a port it could not open may stand behind the full-screen Orvex:
// Orvex's own failure says why, in the interface language, and keeps it among the recent events.
TEST_F(ConnectButton, AServerThatCouldNotListenIsNamedWithItsReason)
{
    // Plain text to the client, which passes it on untranslated behind a prefix in the interface
    // language. The port in it need not be the one the test connects to.
    const QString taken = QStringLiteral("TCP36502: The bound address is already in use");
    const ListenCase cases[] = {
        {"panel mode, English", LinkMode::Panel, false, taken,
         "Unable to connect to the server, please try again!\nMerlo_Server cannot listen: " + taken,
         "Merlo_Server cannot listen: " + taken},
        {"panel mode, Chinese", LinkMode::Panel, true, taken, "无法连接服务器，请稍后重试 ！\nMerlo_Server 无法监听: " + taken,
         "Merlo_Server 无法监听: " + taken},
        {"panel mode, the server left no word", LinkMode::Panel, false, std::nullopt,
         "Unable to connect to the server, please try again!", ""},
        {"client mode starts no server of ours", LinkMode::Client, false, taken,
         "Unable to connect to the server, please try again!", ""},
    };
    TestLinkServer nobody(TestLinkServer::Listen::Later);
    for (const ListenCase &c : cases) {
        SCOPED_TRACE(c.name);
        window_.messages.clear();
        window_.chinese = c.chinese;
        window_.listenFailure = c.left;
        // The event log is not cleared between cases, so this case's events are those from this
        // position on. Otherwise a Merlo_Server event of an earlier case would fail the cases that
        // expect none.
        const qsizetype eventsBefore = events_.all().size();
        ConnectRequest request = clientRequest(nobody.port());
        request.mode = c.mode;
        request.panelPort = nobody.port();
        client_->GoToNewClick(request);
        // Stops here on an empty list, since the next line reads its first element.
        ASSERT_FALSE(window_.messages.empty());
        EXPECT_EQ(window_.messages[0].text, c.message);
        const QStringList events = events_.all().mid(eventsBefore);
        if (!c.event.isEmpty())
            EXPECT_TRUE(events.contains(c.event)) << events.join("|").toStdString();
        else
            EXPECT_FALSE(events.join("|").contains("Merlo_Server")) << events.join("|").toStdString();
    }
}

// The first failure shows a message and asks; Yes starts ZemlorServer and connects again; the
// second failure shows and asks once more, and No ends it. That makes two messages, two questions
// and one program started. The second attempt is made even though the window's default
// onStartProgram reports false.
TEST_F(ConnectButton, YesToALocalServerStartsItAndPressesConnectAgain)
{
    TestLinkServer nobody(TestLinkServer::Listen::Later);
    // askYesNo sets the answer back to false once it is used; a lasting Yes would start and fail
    // again without end.
    window_.answer = true; // the second question gets No
    client_->GoToNewClick(clientRequest(nobody.port()));
    EXPECT_EQ(window_.programsStarted, QStringList{"ZemlorServer"});
    EXPECT_EQ(window_.messages.size(), 2u) << "the second attempt fails the same way";
    EXPECT_EQ(window_.questions.size(), 2);
}

// The port opens 400 ms after the start, well inside the fixture's 3000 ms for retries, so the
// client has to outlast several refused connects without showing a message.
TEST_F(ConnectButton, InPanelModeTheJustStartedServerIsWaitedForUntilItListens)
{
    TestLinkServer server(TestLinkServer::Listen::Later);
    window_.onStartProgram = [&](const QString &name) {
        // The timer can fire during the client's waits because delayWithMessages keeps handling
        // events.
        if (name == "Merlo_Server")
            QTimer::singleShot(400, [&] { server.listen(); });
        // Returning true reports the program as started, which is what makes the client keep
        // trying; the next test shows the other answer.
        return name == "Merlo_Server";
    };
    // A failed ASSERT inside the helper leaves only the helper, so the macro is needed to end the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(connect(server, panelRequest(server.port())));
    EXPECT_EQ(window_.programsStarted, QStringList{"Merlo_Server"});
    EXPECT_GE(window_.delays.size(), 3u) << "the first connect was refused and tried again";
    EXPECT_TRUE(window_.messages.empty());
    // Connected, but no project has come yet: the button is given back after the download.
    EXPECT_FALSE(window_.connectButton);
}

// onStartProgram keeps its default and reports false, so one refused connect settles it, although
// the port would open within the retry time.
TEST_F(ConnectButton, AServerThatCouldNotBeStartedIsNotWaitedFor)
{
    TestLinkServer server(TestLinkServer::Listen::Later);
    QTimer::singleShot(400, [&] { server.listen(); });
    client_->GoToNewClick(panelRequest(server.port()));
    EXPECT_FALSE(client_->connected());
    EXPECT_EQ(window_.messages.size(), 1u);
    EXPECT_EQ(window_.delays, std::vector<int>{100}) << "only the wait after starting it";
}

// The first press links and downloads, which fills the run folder and gives the button back. The
// second closes that link, empties the folder, waits, and links again through a host name, asking
// for the project anew.
TEST_F(ConnectButton, APressWhileConnectedClosesEmptiesTheRunFolderAndConnectsAgain)
{
    TestLinkServer server;
    window_.onStartProgram = [](const QString &) { return true; };
    window_.hosts = {{"Panel A", "127.0.0.1"}};
    ASSERT_NO_FATAL_FAILURE(connect(server, panelRequest(server.port())));
    ASSERT_NO_FATAL_FAILURE(download(server));
    // Makes sure there is something to empty, or the check for an empty folder below would prove
    // nothing.
    ASSERT_FALSE(runFile("Project.7z").isEmpty());
    ConnectRequest again = panelRequest(server.port());
    again.hostText = "Panel A";
    client_->GoToNewClick(again);
    // Still about the first connection; the second is taken from the server by accept further
    // down.
    EXPECT_TRUE(server.clientClosed());
    EXPECT_TRUE(events_.contains(QStringLiteral("Host[ 127.0.0.1 ]Disconnect!")));
    EXPECT_EQ(events_.all().filter(QStringLiteral("Disconnect")).size(), 1) << "the old link's end is reported once";
    EXPECT_TRUE(events_.contains(QStringLiteral("Clean data successfully!")));
    EXPECT_TRUE(QDir(window_.folder).isEmpty());
    // The wait asked for is recorded in full, while the test window spends at most 100 ms on it.
    EXPECT_NE(std::ranges::find(window_.delays, 2688), window_.delays.end());
    EXPECT_EQ(window_.programsStarted.size(), 3) << "at each press, and again after the wait";
    ASSERT_TRUE(client_->connected());
    ASSERT_TRUE(server.accept());
    const auto start = server.nextFrame();
    ASSERT_TRUE(start);
    EXPECT_TRUE(std::holds_alternative<link_frames::MsgStartTransfer>(*start));
    EXPECT_EQ(client_->host(), "127.0.0.1") << "the host box named a row of table Server";
}

// One program answering on the port, and what is expected of the link to it. An empty message also
// means that the client does not end the link by itself.
struct StrangerCase {
    const char *name;
    bool chinese;
    LinkMode mode;
    bool download;          // a project came before the server's word
    bool strangerCloses;    // what answers closes the link at once; else it stays silent
    bool word;              // the started server leaves why it could not listen
    QString message;        // empty: no message
};

// Another program listens on the port of the Merlo_Server started for the link, which therefore
// could not listen: Orvex names what answers as a stranger, with the server's reason, and ends
// the link, whether the stranger stays silent or closes before the server's word is there.
TEST_F(ConnectButton, WhatAnswersWhereTheStartedServerCouldNotListenIsNamedAndLeft)
{
    // The %1 stays open here. Joined into the messages it appears twice, and a single arg call
    // fills both: port 40000 gives "port 40000" in the first line and "TCP40000" in the second.
    const QString taken = QStringLiteral("TCP%1: The bound address is already in use");
    const QString english = QStringLiteral("What answers on port %1 is not Merlo_Server!\nMerlo_Server cannot listen: ") + taken;
    const QString chinese = QStringLiteral("端口 %1 上应答的程序不是 Merlo_Server ！\nMerlo_Server 无法监听: ") + taken;
    const StrangerCase cases[] = {
        {"a silent stranger", false, LinkMode::Panel, false, false, true, english},
        {"a stranger that closes before the server's word, in Chinese", true, LinkMode::Panel, false, true, true, chinese},
        {"a server that closes before the project, without a word", false, LinkMode::Panel, false, true, false, ""},
        {"a word after the project came", false, LinkMode::Panel, true, false, true, ""},
        {"client mode starts no server of ours", false, LinkMode::Client, false, false, true, ""},
    };
    // Merlo_Server counts as started although it could not listen; the client learns of that only
    // from the word it leaves.
    window_.onStartProgram = [](const QString &name) { return name == "Merlo_Server"; };
    for (const StrangerCase &c : cases) {
        SCOPED_TRACE(c.name);
        TestLinkServer stranger;
        window_.chinese = c.chinese;
        // The word must be absent while connecting, so that it reaches a link already made.
        window_.listenFailure.reset();
        window_.messages.clear();
        // download waits for a count of exactly 1, so the count has to start from 0 in each case.
        window_.projectLoads = 0;
        ConnectRequest request = c.mode == LinkMode::Panel ? panelRequest(stranger.port()) : clientRequest(stranger.port());
        ASSERT_NO_FATAL_FAILURE(connect(stranger, request));
        if (c.download) {
            ASSERT_NO_FATAL_FAILURE(download(stranger));
        }
        const QString word = taken.arg(stranger.port());
        // The word comes after the stranger closed; the timer ends with this case.
        QTimer later;
        later.setSingleShot(true);
        QObject::connect(&later, &QTimer::timeout, [&] { window_.listenFailure = word; });
        if (c.strangerCloses) {
            // The button must be disabled before the close, or the wait below would end at once
            // without having seen the link's end.
            ASSERT_FALSE(window_.connectButton);
            stranger.closeClient();
            // 300 ms after the close, so the client has to hold back its verdict for a while
            // instead of reporting a plain disconnect.
            if (c.word)
                later.start(300);
            ASSERT_TRUE(waitUntil([&] { return window_.connectButton; })) << "the link's end is handled";
        } else {
            if (c.word)
                window_.listenFailure = word;
            // A silent stranger sends nothing the client could react to; the word is noticed in
            // the 500 ms timer, run here by hand.
            ticks(1);
        }
        if (c.message.isEmpty()) {
            EXPECT_TRUE(window_.messages.empty()) << window_.messages[0].text.toStdString();
            // The link outlives a word that comes after the project, and one in client mode; it is
            // gone only where the other side closed it.
            EXPECT_EQ(client_->connected(), !c.strangerCloses);
            // The next case uses the same client, and a link left open would turn its Connect into
            // a press while connected.
            client_->closeLink();
            continue;
        }
        ASSERT_EQ(window_.messages.size(), 1u);
        EXPECT_EQ(window_.messages[0].caption, "Orvex");
        EXPECT_EQ(window_.messages[0].text, c.message.arg(stranger.port()));
        EXPECT_FALSE(client_->connected());
        // A silent stranger must see the client close the link; one that closed first has nothing
        // left to see.
        EXPECT_TRUE(c.strangerCloses || stranger.clientClosed());
        EXPECT_TRUE(window_.connectButton) << "Connect is given back";
        EXPECT_EQ(window_.projectLoads, 0);
        // The event holds just the first line of the message, without the server's reason.
        EXPECT_TRUE(events_.contains(c.message.arg(stranger.port()).section('\n', 0, 0)));
    }
}

// A run folder that is a link, or cannot be emptied, would have the download land where the
// link points, or mix with what is left: no transfer is asked for and the button stays usable.
TEST_F(ConnectButton, ARunFolderThatCannotBeEmptiedTakesNoDownload)
{
    TestLinkServer server;
    // clearRunFolder now returns false and removes nothing, as for a folder that cannot be
    // emptied.
    window_.clearRefused = true;
    client_->GoToNewClick(clientRequest(server.port()));
    EXPECT_FALSE(client_->connected());
    EXPECT_TRUE(events_.contains(QStringLiteral("Run folder could not be emptied!")));
    EXPECT_TRUE(window_.connectButton);
    const QString refused = "The run folder could not be emptied, so no connection was made!\n" + window_.folder;
    ASSERT_EQ(window_.messages.size(), 1u) << "the operator pressed Connect: a box says why nothing came";
    EXPECT_EQ(window_.messages[0].caption, "Orvex");
    EXPECT_EQ(window_.messages[0].text, refused);
    // The folder is emptied once the link is made, so that a Connect that fails keeps it: the
    // link made is closed again before it asks for anything.
    ASSERT_TRUE(server.accept());
    EXPECT_TRUE(server.clientClosed());
    EXPECT_FALSE(server.nextFrame()) << "no start code before the folder was emptied";
    window_.clearRefused = false;
    // The same client connects normally afterwards, so the refusal left no state behind that
    // blocks it. This link is also the one the next press finds open.
    ASSERT_NO_FATAL_FAILURE(connect(server));
    EXPECT_TRUE(client_->connected()) << "a folder set right takes the next press";

    // A press while connected whose folder cannot be emptied is refused alike.
    window_.messages.clear();
    window_.clearRefused = true;
    client_->GoToNewClick(clientRequest(server.port()));
    EXPECT_FALSE(client_->connected());
    // The log goes back to the start of the test, so the successful connect above must not have
    // written this line either.
    EXPECT_FALSE(events_.contains(QStringLiteral("Clean data successfully!")));
    ASSERT_EQ(window_.messages.size(), 1u);
    EXPECT_EQ(window_.messages[0].text, refused);
    EXPECT_TRUE(window_.connectButton);
    // Takes the connection made by the last press; the one before it was accepted inside connect.
    ASSERT_TRUE(server.accept());
    EXPECT_TRUE(server.clientClosed());
    EXPECT_FALSE(server.nextFrame()) << "nothing is asked for over the link made";
}

} // namespace
