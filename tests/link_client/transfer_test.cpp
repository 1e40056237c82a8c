// The project download: files into the run folder chunk by chunk, the end of the download, and
// announcements that must create nothing.
#include "link_fixture.h"

#include <QFileInfo>

#include <csignal>

#include <sys/resource.h>

namespace {

using namespace link_testing;

struct ChunkCase {
    const char *name;
    size_t size;
    std::vector<uint16_t> requests;
};

class FileReception : public LinkTest {};

TEST_F(FileReception, FilesAreRequestedInChunksOf2048AndLandWhole)
{
    const ChunkCase cases[] = {
        {"5000 bytes: 2048, 2048, 904", 5000, {2048, 2048, 904}},
        {"empty file: one request of 0", 0, {0}},
        {"exactly one chunk", 2048, {2048}},
        {"one byte past a chunk", 2049, {2048, 1}},
    };
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    for (const ChunkCase &c : cases) {
        const Bytes bytes = patternedBytes(c.size, static_cast<uint8_t>(c.size));
        const auto requests = server.serveFile("GUI.7z", bytes);
        ASSERT_TRUE(requests) << c.name;
        EXPECT_EQ(*requests, c.requests) << c.name;
        ASSERT_TRUE(waitUntil([&] { return !client_->state().fileTransferActive; })) << c.name;
        EXPECT_EQ(runFile("GUI.7z"), asQBytes(bytes)) << c.name;
        EXPECT_TRUE(server.others().empty()) << c.name;
    }
    ASSERT_TRUE(waitUntil([&] { return window_.status == QStringLiteral(" 当前传输位置2049/大小2049"); }))
        << window_.status.toStdString();
    EXPECT_TRUE(client_->connected());
}

// A link server that answers one request per process switch made a 2 KiB chunk cost two of them:
// the requests of the next chunks go out before the first is answered, in client mode as in panel
// mode, never past the file's end, and the file still lands whole.
TEST_F(FileReception, InClientModeTheNextChunksAreAskedForBeforeTheFirstIsAnswered)
{
    const struct {
        const char *name;
        size_t size;
        std::vector<uint16_t> beforeAnyAnswer;
    } cases[] = {
        {"twenty chunks: eight asked for at once", 20 * 2048 + 5, std::vector<uint16_t>(8, 2048)},
        {"three chunks: all of them, the last one short", 2 * 2048 + 904, {2048, 2048, 904}},
        {"one chunk: one request", 100, {100}},
    };
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = patternedBytes(c.size, static_cast<uint8_t>(c.size));
        ASSERT_TRUE(server.send(link_frames::encode(link_frames::MsgFileTransfer{c.size, "GUI.7z"})));
        std::vector<uint16_t> asked;
        while (asked.size() < c.beforeAnyAnswer.size()) {
            const auto request = server.nextChunkRequest();
            ASSERT_TRUE(request) << "after " << asked.size() << " requests no further one came unanswered";
            asked.push_back(*request);
        }
        EXPECT_EQ(asked, c.beforeAnyAnswer);
        size_t sent = 0;
        for (uint16_t length : asked) {
            ASSERT_TRUE(server.send(std::span(bytes).subspan(sent, length)));
            sent += length;
        }
        const auto rest = server.serveFrom(bytes, sent);
        ASSERT_TRUE(rest);
        ASSERT_TRUE(waitUntil([&] { return !client_->state().fileTransferActive; }));
        EXPECT_EQ(runFile("GUI.7z"), asQBytes(bytes));
        EXPECT_TRUE(server.others().empty());
    }
}

TEST_F(FileReception, ArchiveAndRetainedFilesThenTheDoneMessageLoadsTheProject)
{
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    EXPECT_FALSE(window_.connectButton) << "disabled from the press until the download is done";
    EXPECT_EQ(window_.status, QStringLiteral(" Start Transfer..."));
    const Bytes archive = patternedBytes(9000, 1);
    const Bytes link1 = patternedBytes(130002, 2);
    const Bytes link2 = patternedBytes(16612, 3);
    ASSERT_TRUE(server.serveFile("Project.7z", archive));
    ASSERT_TRUE(server.serveFile("Link1.Dat", link1));
    ASSERT_TRUE(server.serveFile("Link2.Dat", link2));
    ASSERT_TRUE(server.send(link_frames::encode(link_frames::MsgTransferDone{})));
    ASSERT_TRUE(waitUntil([&] { return window_.projectLoads == 1; }));
    EXPECT_EQ(runFile("Project.7z"), asQBytes(archive));
    EXPECT_EQ(runFile("Link1.Dat"), asQBytes(link1));
    EXPECT_EQ(runFile("Link2.Dat"), asQBytes(link2));
    EXPECT_EQ(window_.status, QStringLiteral(" Sum Send Is Completed..."));
    EXPECT_TRUE(window_.connectButton);
    EXPECT_TRUE(receiverIdle_) << "idle again once the frames are handled";
}

TEST_F(FileReception, DoneWithAWrongSecondWordIsIgnored)
{
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    ASSERT_TRUE(server.send(Bytes{0xCA, 0xCA, 0xCA, 0xCB}));
    ASSERT_TRUE(server.send(registerBlock(0, 7, {77})));
    ASSERT_TRUE(waitUntil([&] { return words_->read(0, 7) == 77; }));
    EXPECT_EQ(window_.projectLoads, 0);
}

struct RefusalCase {
    const char *name;
    std::string line;
};

TEST_F(FileReception, AnnouncementsThatCouldLeaveTheRunFolderCreateNothingAndEndTheTransfer)
{
    const RefusalCase cases[] = {
        {"parent folder", "10|../evil.bin"},
        {"sub-folder", "10|sub/evil.bin"},
        {"backslash", "10|..\\evil.bin"},
        {"absolute path", "10|/tmp/evil.bin"},
        {"drive letter", "10|C:evil.bin"},
        {"empty name", "10|"},
        {"NUL in the name", std::string("10|evil\0.bin", 11)},
        {"size above the limit", "999999999999|big.bin"},
        {"size not a number", "-5|evil.bin"},
    };
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.name);
        TestLinkServer server;
        ASSERT_NO_FATAL_FAILURE(connect(server));
        ASSERT_TRUE(server.announce(c.line));
        EXPECT_FALSE(server.nextChunkRequest(2s)) << "no request for a refused file";
        EXPECT_TRUE(server.clientClosed()) << "the download cannot go on";
        ASSERT_TRUE(waitUntil([&] { return !client_->connected(); }));
        ticks(1);
        EXPECT_TRUE(window_.connectButton) << "Connect is given back at the next tick";
        EXPECT_TRUE(QDir(window_.folder).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(dir_.path() + "/evil.bin"));
        EXPECT_FALSE(QFileInfo::exists(dir_.path() + "/Run1/sub"));
        const QStringList events = events_.all();
        EXPECT_TRUE(std::ranges::any_of(events, [](const QString &e) { return e.contains("transfer ended!"); }))
            << events.join('\n').toStdString();
    }
}

TEST_F(FileReception, AStalledTransferIsClosedAfter60TicksKeepingWhatArrived)
{
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    const Bytes bytes = patternedBytes(5000);
    ASSERT_TRUE(server.send(link_frames::encode(link_frames::MsgFileTransfer{5000, "GUI.7z"})));
    ASSERT_EQ(server.nextChunkRequest(), 2048);
    ASSERT_TRUE(server.send(std::span(bytes).first(2048)));
    // The next requests went out before the chunk came, so only its arrival restarts the
    // watchdog at 60: the ticks must not begin before the receiver has taken it.
    ASSERT_TRUE(waitUntil([&] { return client_->state().progressReceived == 2048; }));
    ticks(60);
    EXPECT_TRUE(client_->connected()) << "60 ticks are the grace";
    EXPECT_FALSE(window_.connectButton);
    ticks(1);
    EXPECT_FALSE(client_->connected());
    EXPECT_TRUE(window_.connectButton);
    EXPECT_EQ(window_.status, QStringLiteral("The host [127.0.0.1 ] Disconnect!"));
    EXPECT_TRUE(events_.contains(QStringLiteral("The host [127.0.0.1 ] Disconnect!")));
    EXPECT_EQ(events_.all().filter(QStringLiteral("Disconnect")).size(), 1) << "the drop is reported once";
    EXPECT_TRUE(server.clientClosed());
    EXPECT_FALSE(QFileInfo::exists(window_.folder + "/GUI.7z")) << "a file cut short is removed, not left to pass for whole";
    EXPECT_FALSE(client_->state().fileTransferActive);
}

// Merlo_Server dying in the middle of a download was reported at once, but Connect stayed off
// until the transfer's watchdog ran out 30 s later.
TEST_F(FileReception, AServerGoneInTheMiddleOfADownloadGivesConnectBackAtOnce)
{
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    const Bytes bytes = patternedBytes(5000);
    ASSERT_TRUE(server.send(link_frames::encode(link_frames::MsgFileTransfer{5000, "GUI.7z"})));
    ASSERT_EQ(server.nextChunkRequest(), 2048);
    ASSERT_TRUE(server.send(std::span(bytes).first(2048)));
    ASSERT_EQ(server.nextChunkRequest(), 2048);
    EXPECT_FALSE(window_.connectButton);
    server.closeClient();
    // No tick of the watchdog runs here: only the disconnect itself can give the button back.
    ASSERT_TRUE(waitUntil([&] { return window_.connectButton; }));
    EXPECT_FALSE(client_->connected());
    EXPECT_FALSE(client_->state().fileTransferActive);
    EXPECT_FALSE(QFileInfo::exists(window_.folder + "/GUI.7z")) << "the part received is removed";
    ticks(70);
    EXPECT_EQ(events_.all().filter(QStringLiteral("Disconnect")).size(), 1) << "the drop is reported once";

    TestLinkServer next;
    ASSERT_NO_FATAL_FAILURE(connect(next));
    ASSERT_TRUE(next.serveFile("GUI.7z", bytes));
    ASSERT_TRUE(next.send(link_frames::encode(link_frames::MsgTransferDone{})));
    ASSERT_TRUE(waitUntil([&] { return window_.projectLoads == 1; }));
    EXPECT_EQ(runFile("GUI.7z"), asQBytes(bytes));
}

TEST_F(FileReception, AFileThatCannotBeCreatedEndsTheTransfer)
{
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    ASSERT_TRUE(QDir().mkpath(window_.folder + "/Project.7z")) << "a folder where the file would go";
    ASSERT_TRUE(server.serveFile("Project.7z", patternedBytes(100)) == std::nullopt);
    EXPECT_TRUE(server.clientClosed());
    ASSERT_TRUE(waitUntil([&] { return !client_->connected(); }));
    EXPECT_TRUE(events_.contains(QStringLiteral("File[ Project.7z ]could not be created: Is a directory, transfer ended!")))
        << events_.all().join('\n').toStdString();
}

// A link planted where a downloaded file goes had its target written: it is not followed, and
// the event says why the file could not be made.
TEST_F(FileReception, ALinkPlantedForAFileIsNotFollowed)
{
    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    const QString victim = dir_.path() + "/victim.txt";
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("keep me"), 7);
    }
    ASSERT_TRUE(QFile::link(victim, window_.folder + "/GUI.7z"));
    ASSERT_TRUE(server.serveFile("GUI.7z", patternedBytes(3000)) == std::nullopt);
    EXPECT_TRUE(server.clientClosed());
    ASSERT_TRUE(waitUntil([&] { return !client_->connected(); }));
    EXPECT_TRUE(events_.contains(QStringLiteral("File[ GUI.7z ]could not be created: Too many levels of symbolic links, transfer ended!")))
        << events_.all().join('\n').toStdString();
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));
    EXPECT_FALSE(client_->state().fileTransferActive);
}

// Writes past limit bytes of any file fail with EFBIG while it stands: a disk that fills in the
// middle of a file, for this test process alone.
class DiskFullAfter {
public:
    explicit DiskFullAfter(rlim_t limit)
    {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = before_;
        full.rlim_cur = limit;
        set_ = ::setrlimit(RLIMIT_FSIZE, &full) == 0;
    }
    ~DiskFullAfter()
    {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    DiskFullAfter(const DiskFullAfter &) = delete;
    DiskFullAfter &operator=(const DiskFullAfter &) = delete;
    bool set() const { return set_; }

private:
    rlimit before_{};
    void (*previousSignal_)(int) = SIG_DFL;
    bool set_ = false;
};

// The file is written on a thread of its own: its failure must still end the transfer with its
// reason, the part that reached the disk must not stay to pass for a whole file (nor the tail of
// the longer file it went over), and the next download must not inherit the failure.
TEST_F(FileReception, ADiskFullInTheMiddleOfAFileEndsTheTransferAndTheNextDownloadLandsWhole)
{
    const Bytes project = patternedBytes(300 * 1024, 7);
    TestLinkServer first;
    ASSERT_NO_FATAL_FAILURE(connect(first));
    QFile older(window_.folder + QStringLiteral("/Project.7z"));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    ASSERT_EQ(older.write(asQBytes(patternedBytes(project.size(), 99))), qint64(project.size()));
    older.close();
    {
        DiskFullAfter full(100 * 1024);
        ASSERT_TRUE(full.set());
        // Whether the receiver stops asking before the end depends on when the writer learns of
        // the failure; the outcome must not.
        first.serveFile("Project.7z", project);
        EXPECT_TRUE(first.clientClosed());
        ASSERT_TRUE(waitUntil([&] { return events_.contains(QStringLiteral("File[ Project.7z ]could not be written: File too large, transfer ended!")); }))
            << events_.all().join('\n').toStdString();
        ASSERT_TRUE(waitUntil([&] { return !client_->connected(); }));
    }
    EXPECT_FALSE(QFileInfo::exists(window_.folder + "/Project.7z"))
        << "the part written is removed, and the older file it went over is gone with it";
    EXPECT_EQ(window_.projectLoads, 0);
    EXPECT_FALSE(client_->state().fileTransferActive);

    TestLinkServer second;
    ASSERT_NO_FATAL_FAILURE(connect(second));
    ASSERT_TRUE(second.serveFile("Project.7z", project));
    ASSERT_TRUE(second.send(link_frames::encode(link_frames::MsgTransferDone{})));
    ASSERT_TRUE(waitUntil([&] { return window_.projectLoads == 1; }));
    EXPECT_EQ(runFile(QStringLiteral("Project.7z")), asQBytes(project));
}

} // namespace

namespace {

using namespace link_testing;

class ProjectFolder : public LinkTest {};

// A reconnect after a dropped link must not load what the earlier project left in the run folder.
TEST_F(ProjectFolder, AfterADroppedLinkTheNextProjectFindsOnlyWhatItBrought)
{
    TestLinkServer first;
    ASSERT_NO_FATAL_FAILURE(connect(first));
    ASSERT_TRUE(first.serveFile("Taverlin.vn6", patternedBytes(300)));
    ASSERT_TRUE(first.serveFile("Sub-macro #3.bin", patternedBytes(40)));
    ASSERT_TRUE(first.serveFile("Link2.Dat", patternedBytes(64)));
    ASSERT_TRUE(first.send(link_frames::encode(link_frames::MsgTransferDone{})));
    ASSERT_TRUE(waitUntil([&] { return window_.projectLoads == 1; }));
    // What the unpacking of the first project put beside the download.
    QFile unpacked(window_.folder + QStringLiteral("/GUI.bin"));
    ASSERT_TRUE(unpacked.open(QIODevice::WriteOnly));
    unpacked.close();
    first.closeClient();
    ASSERT_TRUE(waitUntil([&] { return !client_->connected(); }));

    TestLinkServer second;
    ASSERT_NO_FATAL_FAILURE(connect(second));
    EXPECT_TRUE(QDir(window_.folder).isEmpty()) << "emptied before the connect, though the link had dropped";
    // A file of the earlier download that arrives late, after the folder was emptied.
    QFile stale(window_.folder + QStringLiteral("/s1.wav"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    ASSERT_TRUE(second.serveFile("Taverlin.vn6", patternedBytes(200)));
    ASSERT_TRUE(second.serveFile("Link1.Dat", patternedBytes(64)));
    ASSERT_TRUE(second.send(link_frames::encode(link_frames::MsgTransferDone{})));
    ASSERT_TRUE(waitUntil([&] { return window_.projectLoads == 2; }));
    QStringList left = QDir(window_.folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{"Link1.Dat", "Taverlin.vn6"}));
    EXPECT_EQ(runFile("Taverlin.vn6"), asQBytes(patternedBytes(200)));
}

struct FailedConnectCase {
    const char *name;
    link_client::LinkMode mode;
};

// The project on the screen draws its pictures and plays its sounds from the run folder until a
// new link brings another: a Connect after a drop that fails must leave every file as it was.
TEST_F(ProjectFolder, AConnectThatFailsAfterADroppedLinkKeepsTheRunningProjectsFiles)
{
    const FailedConnectCase cases[] = {
        {"client mode, nobody listens", link_client::LinkMode::Client},
        {"panel mode, the server did not start", link_client::LinkMode::Panel},
    };
    const std::map<QString, Bytes> project = {
        {"Taverlin.vn6", patternedBytes(300)},
        {"p7.bmp", patternedBytes(900)},
        {"s1.wav", patternedBytes(120)},
        {"Notepad1.txt", patternedBytes(33)},
    };
    for (const FailedConnectCase &c : cases) {
        ASSERT_TRUE(QDir(window_.folder).removeRecursively() && QDir().mkpath(window_.folder)) << c.name;
        window_.projectLoads = 0;
        TestLinkServer first;
        ASSERT_NO_FATAL_FAILURE(connect(first)) << c.name;
        for (const auto &[name, bytes] : project)
            ASSERT_TRUE(first.serveFile(name.toStdString(), bytes)) << c.name;
        ASSERT_TRUE(first.send(link_frames::encode(link_frames::MsgTransferDone{}))) << c.name;
        ASSERT_TRUE(waitUntil([&] { return window_.projectLoads == 1; })) << c.name;
        first.closeClient();
        ASSERT_TRUE(waitUntil([&] { return !client_->connected(); })) << c.name;
        const int clearsBefore = window_.foldersCleared;

        TestLinkServer nobody(TestLinkServer::Listen::Later);
        link_client::ConnectRequest request = clientRequest(nobody.port());
        request.mode = c.mode;
        request.panelPort = nobody.port();
        window_.messages.clear();
        client_->GoToNewClick(request);
        ASSERT_FALSE(client_->connected()) << c.name;
        ASSERT_EQ(window_.messages.size(), 1u) << c.name << ": the failure is told";
        EXPECT_EQ(window_.foldersCleared, clearsBefore) << c.name;
        for (const auto &[name, bytes] : project)
            EXPECT_EQ(runFile(name), asQBytes(bytes)) << c.name << ": " << name.toStdString();

        // The connect that succeeds then starts from an empty folder, as before.
        nobody.listen();
        window_.onStartProgram = [](const QString &) { return true; };
        ASSERT_NO_FATAL_FAILURE(connect(nobody, request)) << c.name;
        EXPECT_TRUE(QDir(window_.folder).isEmpty()) << c.name;
        window_.onStartProgram = [](const QString &) { return false; };
        nobody.closeClient();
        ASSERT_TRUE(waitUntil([&] { return !client_->connected(); })) << c.name;
    }
}

TEST_F(ProjectFolder, OneDownloadIsBoundedAsAWholeNotOnlyPerFile)
{
    link_client::LinkContext context;
    context.words = words_.get();
    context.bits = bits_.get();
    context.receiverIdle = &receiverIdle_;
    context.recentEvent = [this](const QString &text) { events_.add(text); };
    link_client::LinkOptions options;
    options.maxDownloadBytes = 5000;
    client_ = std::make_unique<link_client::LinkClient>(window_, &pump_, std::move(context), options);
    pump_.client = client_.get();
    EXPECT_EQ(link_client::LinkOptions{}.maxDownloadBytes, link_client::kMaxDownloadBytes);

    TestLinkServer server;
    ASSERT_NO_FATAL_FAILURE(connect(server));
    // Each file is within the limit of one file; together they are past a download's.
    ASSERT_TRUE(server.serveFile("a.bin", patternedBytes(3000)));
    ASSERT_TRUE(server.announce("3000|b.bin"));
    EXPECT_TRUE(server.clientClosed());
    ASSERT_TRUE(waitUntil([&] { return !client_->connected(); }));
    EXPECT_FALSE(QFileInfo::exists(window_.folder + QStringLiteral("/b.bin")));
    const QStringList events = events_.all();
    EXPECT_TRUE(std::ranges::any_of(events, [](const QString &e) { return e.contains("one download may bring at most"); }))
        << events.join('\n').toStdString();
}

} // namespace
