// A full-screen Orvex under real window managers on a virtual display: the Folivo it starts for a
// print keeps its dialog and preview above Orvex after a click on Orvex's screen, and ends when
// they are closed. With no task bar, a window sent behind the full-screen Orvex is out of reach.
#include "tests/orvex_startup/orvex_process.h"

#include "shell/link_frames/frame_builder.h"
#include "tests/support/project_builder/demo_project.h"

#include <QStandardPaths>

#include <algorithm>
#include <optional>

namespace {

using namespace std::chrono_literals;

struct Manager {
    const char *name;
    QStringList command;
    bool sessionBus;   // needs a session bus, of its own
};

// What the window manager keeps of a client window.
struct Client {
    qulonglong id = 0;
    QString wmClass;
    QString name;
    QString state;
    std::optional<qulonglong> transientFor;
};

qulonglong parseId(const QString &text)
{
    bool ok = false;
    const qulonglong id = text.trimmed().toULongLong(&ok, 0);
    return ok ? id : 0;
}

// An X server of the test's own and a window manager on it; both end with the desktop.
class VirtualDesktop {
public:
    explicit VirtualDesktop(QString root) : root_(std::move(root)) {}
    ~VirtualDesktop()
    {
        for (QProcess *p : {&manager_, &bus_, &server_}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000)) {
                    p->kill();
                    p->waitForFinished(5000);
                }
            }
        }
    }

    // The server picks a free display number and writes it to its standard output.
    bool startServer()
    {
        server_.setProcessChannelMode(QProcess::SeparateChannels);
        server_.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"});
        if (!server_.waitForStarted(10000))
            return false;
        QDeadlineTimer deadline(20000);
        while (!server_.canReadLine() && !deadline.hasExpired() && server_.state() == QProcess::Running)
            server_.waitForReadyRead(100);
        const QString number = QString::fromLatin1(server_.readLine()).trimmed();
        if (number.isEmpty())
            return false;
        display_ = QLatin1Char(':') + number;
        return true;
    }

    bool startManager(const Manager &m)
    {
        QProcessEnvironment env = environment();
        QDir().mkpath(root_ + "/wm-home");
        env.insert("HOME", root_ + "/wm-home");
        env.insert("XDG_CONFIG_HOME", root_ + "/wm-home/config");
        env.insert("XDG_CACHE_HOME", root_ + "/wm-home/cache");
        manager_.setProcessEnvironment(env);
        manager_.setProcessChannelMode(QProcess::MergedChannels);
        manager_.setStandardOutputFile(root_ + "/window-manager.log");
        // Its own session bus, ended with the desktop: what the bus starts for the manager
        // (its settings daemon) ends with the bus. No accessibility bus is asked for.
        env.insert("NO_AT_BRIDGE", "1");
        env.insert("GTK_A11Y", "none");
        if (m.sessionBus) {
            const auto address = startBus(env);
            if (!address)
                return false;
            env.insert("DBUS_SESSION_BUS_ADDRESS", *address);
            manager_.setProcessEnvironment(env);
        }
        manager_.start(m.command.first(), m.command.mid(1));
        if (!manager_.waitForStarted(10000))
            return false;
        // The manager names its check window on the root as it starts, and states the work area
        // once it manages the screen: a window mapped before that may lose what it asked for.
        return waitFor(
            [&] {
                const QString root = tool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK", "_NET_WORKAREA"});
                return root.contains("window id") && root.contains("_NET_WORKAREA(CARDINAL)");
            },
            30000);
    }

    QString display() const { return display_; }

    std::optional<QString> startBus(const QProcessEnvironment &env)
    {
        bus_.setProcessEnvironment(env);
        bus_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--nopidfile", "--print-address"});
        if (!bus_.waitForStarted(10000))
            return std::nullopt;
        QDeadlineTimer deadline(20000);
        while (!bus_.canReadLine() && !deadline.hasExpired() && bus_.state() == QProcess::Running)
            bus_.waitForReadyRead(100);
        const QString address = QString::fromLatin1(bus_.readLine()).trimmed();
        if (address.isEmpty())
            return std::nullopt;
        return address;
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

    // Output of a short X tool; none when it failed or ran past its bound.
    std::optional<QString> run(const QString &program, const QStringList &arguments) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(program, arguments);
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(2000);
            return std::nullopt;
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            qWarning().noquote() << program << arguments.join(' ') << "failed:" << p.readAllStandardError();
            return std::nullopt;
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QString tool(const QString &program, const QStringList &arguments) const
    {
        return run(program, arguments).value_or(QString());
    }

    // The managed windows, bottom first.
    std::vector<Client> stacking() const
    {
        const QString list = tool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
        std::vector<Client> clients;
        const qsizetype at = list.indexOf('#');
        if (at < 0)
            return clients;
        for (const QString &part : list.mid(at + 1).split(',', Qt::SkipEmptyParts)) {
            Client c;
            c.id = parseId(part);
            if (c.id == 0)
                continue;
            const QString props = tool("xprop", {"-id", QString::number(c.id), "WM_CLASS", "WM_NAME", "_NET_WM_STATE", "WM_TRANSIENT_FOR"});
            for (const QString &line : props.split('\n')) {
                if (line.startsWith("WM_CLASS"))
                    c.wmClass = line;
                else if (line.startsWith("WM_NAME"))
                    c.name = line;
                else if (line.startsWith("_NET_WM_STATE"))
                    c.state = line;
                else if (line.startsWith("WM_TRANSIENT_FOR") && line.contains('#'))
                    c.transientFor = parseId(line.section('#', 1));
            }
            clients.push_back(c);
        }
        return clients;
    }

    std::optional<qulonglong> activeWindow() const
    {
        const QString line = tool("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
        if (!line.contains('#'))
            return std::nullopt;
        return parseId(line.section('#', 1).section(',', 0, 0));
    }

    static bool waitFor(const std::function<bool()> &ready, int ms)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            if (ready())
                return true;
            QThread::msleep(50);
        }
        return ready();
    }

private:
    QString root_;
    QString display_;
    QProcess server_;
    QProcess bus_;
    QProcess manager_;
};

void PrintTo(const Manager &m, std::ostream *out) { *out << m.name; }

bool isOrvexMain(const Client &c)
{
    return c.wmClass.contains("\"Orvex\"") && c.name.contains("Zemlor For NET") && c.state.contains("FULLSCREEN");
}

bool isFolivo(const Client &c) { return c.wmClass.contains("\"Folivo\""); }

// Where in the stack the client is; -1 when it is not managed.
int placeOf(const std::vector<Client> &stack, qulonglong id)
{
    const auto found = std::ranges::find(stack, id, &Client::id);
    return found == stack.end() ? -1 : static_cast<int>(found - stack.begin());
}

// The stack as a failure shows it, bottom first.
std::string describe(const std::vector<Client> &stack)
{
    QStringList lines;
    for (const Client &c : stack)
        lines << QStringLiteral("0x%1 %2 %3 %4").arg(c.id, 0, 16).arg(c.wmClass, c.name, c.state);
    return lines.join('\n').toStdString();
}

// The topmost managed window that matches, once one does; 0 when none does within the bound.
qulonglong waitForClient(const VirtualDesktop &desktop, const std::function<bool(const Client &)> &matches, int ms)
{
    qulonglong found = 0;
    VirtualDesktop::waitFor(
        [&] {
            for (const Client &c : desktop.stacking())
                found = matches(c) ? c.id : found;
            return found != 0;
        },
        ms);
    return found;
}

// The window it stays with, and so on, ends at Orvex's.
bool leadsTo(const std::vector<Client> &stack, const Client &c, qulonglong owner)
{
    std::optional<qulonglong> next = c.transientFor;
    for (int depth = 0; next && depth < 8; ++depth) {
        if (*next == owner)
            return true;
        const auto found = std::ranges::find(stack, *next, &Client::id);
        if (found == stack.end())
            return false;
        next = found->transientFor;
    }
    return false;
}

class WindowStacking : public OrvexProcessTest, public ::testing::WithParamInterface<Manager> {
protected:
    void TearDown() override
    {
        // A Folivo that Orvex started and a failed check left open.
        if (const auto folivo = platform::WindowMark::holder("TExcelOutFrm", "Folivo"))
            ::kill(static_cast<pid_t>(*folivo), SIGKILL);
        OrvexProcessTest::TearDown();
    }

    // Clicks Orvex's screen beside the windows on it, as an operator does, and waits until the
    // window manager has handled it: the focus goes to Orvex, or stays with a modal window of its.
    void clickOrvex(VirtualDesktop &desktop, qulonglong orvex, std::optional<qulonglong> modal)
    {
        // A place of its own for each click: --sync waits for the pointer to get there.
        ++clicks_;
        ASSERT_TRUE(desktop.run("xdotool", {"mousemove", "--sync", "4", QString::number(380 + 20 * clicks_), "click", "1"}));
        const bool handled = VirtualDesktop::waitFor(
            [&] {
                const auto active = desktop.activeWindow();
                return active && (*active == orvex || (modal && *active == *modal));
            },
            15000);
        EXPECT_TRUE(handled) << "the click on Orvex's screen was not taken";
    }

    int clicks_ = 0;

    void expectAbove(const VirtualDesktop &desktop, qulonglong orvex, const char *what)
    {
        const std::vector<Client> stack = desktop.stacking();
        const int orvexAt = placeOf(stack, orvex);
        ASSERT_GE(orvexAt, 0);
        int folivoWindows = 0;
        for (const Client &c : stack) {
            if (!isFolivo(c))
                continue;
            ++folivoWindows;
            EXPECT_GT(placeOf(stack, c.id), orvexAt) << what << ": " << c.name.toStdString() << " is under Orvex:\n"
                                                     << describe(stack);
            EXPECT_TRUE(leadsTo(stack, c, orvex)) << what << ": " << c.name.toStdString() << " does not stay with Orvex";
        }
        EXPECT_GT(folivoWindows, 0) << what;
    }
};

TEST_P(WindowStacking, FolivosDialogAndPreviewStayAboveAFullScreenOrvexAndEndWithThem)
{
    const Manager &m = GetParam();
    for (const QString &program : {QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("xprop"), m.command.first()}) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            GTEST_SKIP() << program.toStdString() << " is not installed";
    }
    if (m.sessionBus && QStandardPaths::findExecutable("dbus-daemon").isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";

    VirtualDesktop desktop(root_);
    ASSERT_TRUE(desktop.startServer()) << "Xvfb did not come up";
    ASSERT_TRUE(desktop.startManager(m)) << m.name << " did not take the screen";

    // Panel mode, full screen, print through Folivo; Folivo is the only program Orvex finds.
    writeRegistry("Flag=1\nChinese=0\n");
    QDir().mkpath(root_ + "/program");
    QFile ini(root_ + "/program/Orvex.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Configure]\nFullShow=1\nPrintManage=1\n");
    ini.close();
    const QString programs = root_ + "/programs";
    QDir().mkpath(programs);
    ASSERT_TRUE(QFile::link(QStringLiteral(ZEMLOR_BIN_DIR "/Folivo"), programs + "/Folivo"));

    QProcessEnvironment onDisplay;
    onDisplay.insert("QT_QPA_PLATFORM", "xcb");
    onDisplay.insert("DISPLAY", desktop.display());
    QDir().mkpath(root_ + "/home");
    onDisplay.insert("HOME", root_ + "/home");
    QProcess *orvex = start(QString(), programs, onDisplay);

    // The demo project comes over the test's link, and Orvex asks for its start screen's registers.
    ASSERT_TRUE(linkServer_.accept(30s)) << "Orvex did not connect";
    ASSERT_TRUE(linkServer_.nextFrame(15s));
    const QString archivePath = root_ + "/demo.vn6";
    ASSERT_EQ(project_builder::WriteArchive(archivePath.toStdString(), project_builder::Members(project_builder::DemoProject())), "");
    QFile archiveFile(archivePath);
    ASSERT_TRUE(archiveFile.open(QIODevice::ReadOnly));
    const QByteArray archive = archiveFile.readAll();
    ASSERT_TRUE(linkServer_.serveFile("Taverlin.vn6", std::span(reinterpret_cast<const uint8_t *>(archive.data()),
                                                                 static_cast<size_t>(archive.size())), 15s));
    ASSERT_TRUE(linkServer_.send(link_frames::encode(link_frames::MsgTransferDone{})));
    bool scheme = false;
    for (int i = 0; i < 20 && !scheme; ++i) {
        const auto frame = linkServer_.nextFrame(15s);
        ASSERT_TRUE(frame) << "the project was not shown";
        scheme = std::holds_alternative<link_frames::MsgReadScheme>(*frame);
    }

    const qulonglong main = waitForClient(desktop, isOrvexMain, 20000);
    ASSERT_NE(main, 0u) << "no full-screen Orvex:\n" << describe(desktop.stacking());

    // F10 prints the screen through Folivo, whose dialog comes up with the focus.
    ASSERT_TRUE(desktop.run("xdotool", {"key", "--window", QString::number(main), "F10"}));
    const qulonglong dialog = waitForClient(desktop, isFolivo, 30000);
    ASSERT_NE(dialog, 0u) << "Folivo's dialog did not come up";
    ASSERT_TRUE(VirtualDesktop::waitFor([&] { return desktop.activeWindow() == dialog; }, 15000));
    clickOrvex(desktop, main, std::nullopt);
    expectAbove(desktop, main, "the dialog after a click on Orvex");

    // Its OK opens the screen print's preview, modal over the dialog.
    desktop.run("xdotool", {"windowactivate", "--sync", QString::number(dialog)});
    ASSERT_TRUE(desktop.run("xdotool", {"key", "--window", QString::number(dialog), "Return"}));
    const qulonglong preview = waitForClient(
        desktop, [&](const Client &c) { return isFolivo(c) && c.id != dialog && c.state.contains("MODAL"); }, 30000);
    ASSERT_NE(preview, 0u) << "the preview did not come up:\n" << describe(desktop.stacking());
    clickOrvex(desktop, main, preview);
    expectAbove(desktop, main, "the preview after a click on Orvex");

    // Closing the preview ends the job, and Folivo with it.
    // The key's release may find the window gone already, which xdotool counts as a failure.
    desktop.run("xdotool", {"key", "--window", QString::number(preview), "Escape"});
    EXPECT_TRUE(VirtualDesktop::waitFor([] { return !platform::WindowMark::holder("TExcelOutFrm", "Folivo"); }, 20000))
        << "Folivo stayed after its windows closed";
    ASSERT_TRUE(closeAndWait(orvex));
}

INSTANTIATE_TEST_SUITE_P(RealManagers, WindowStacking,
                         ::testing::Values(Manager{"openbox", {"openbox", "--sm-disable"}, false},
                                           Manager{"xfwm4", {"xfwm4", "--compositor=off", "--sm-client-disable"}, true}),
                         [](const ::testing::TestParamInfo<Manager> &param) { return std::string(param.param.name); });

} // namespace
