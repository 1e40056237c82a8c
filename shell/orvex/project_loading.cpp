// The two project loads of the main window: after a project download (panel and client mode) and
// at start in simulation mode. What they read comes from the project_loading library; here it is
// applied to the window, the registers and the link.
#include "shell/orvex/main_form.h"

#include "platform/machine_root.h"
#include "platform/message_box.h"
#include "shell/archive/member_lookup.h"
#include "shell/helpers/clear_folder.h"
#include "shell/helpers/helpers.h"
#include "shell/link_frames/frame_builder.h"
#include "shell/loading/host_list.h"
#include "shell/loading/project_files.h"
#include "shell/orvex/load_seams.h"
#include "shell/orvex/loaded_project.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/orvex/panel_frame.h"
#include "shell/orvex/project_load.h"
#include "shell/orvex/recent_events.h"
#include "shell/orvex/recipe_runtime.h"
#include "shell/orvex/retained_registers.h"
#include "shell/orvex/send_path.h"
#include "shell/registers/retained_file.h"
#include "shell/registers/system_registers.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>
#include <exception>

namespace orvex {

namespace {

// Info messages are on by default, so the summary readProject logs appears without any logging
// set-up.
Q_LOGGING_CATEGORY(loadLog, "orvex.load", QtInfoMsg)

const QString kArchiveName = QStringLiteral("Taverlin.vn6");

// The screen host is the screen plus 7 pixels each way; in simulation mode the window adds 30
// pixels of panel rim around it on every side.
constexpr int kHostMargin = 7;
constexpr int kPanelRim = 30;

// Turns the files just read into the project the program keeps. The header is copied first because
// the password, colour, font steps and screen size are worked out from it; the image, texts and
// macros are moved, so the caller must not use files afterwards.
LoadedProject keep(project::ProjectFiles &&files)
{
    LoadedProject p;
    p.header = files.header;
    p.setImage(std::move(files.image));
    p.loaded = true;
    p.SuperPassword = project::SuperPassword(p.header.superPassword);
    p.HotStateColor = shell::ProjectColor(p.header.hotColor);
    p.ExtraLanguages = p.header.extraLanguageCount;
    p.FontStyles = p.header.fontStyles;
    p.fontSteps = screen_model::FontStepsFor(p.header.fontTableStart);
    p.screenSize = p.header.screenSize();
    p.Language3 = std::move(files.Language3);
    p.Language4 = std::move(files.Language4);
    p.AlarmString = std::move(files.AlarmString);
    p.AlarmTextCount = files.AlarmTextCount;
    p.macros = std::move(files.macros);
    return p;
}

// The one text for a project that cannot be read and for an exception that escapes either load.
const QString &initializeFailure()
{
    static const QString text = QStringLiteral("Initialize failure!");
    return text;
}

} // namespace

// Runs one load against the window: its frame and flags directly, its controls through its LoadSite.
class ProjectLoader {
public:
    // Keeps references only, so the window and the site must outlive the loader; each load makes
    // its own loader on the stack.
    ProjectLoader(QMainWindow &window, LoadSite &site) : window_(window), site_(site) {}

    void newConnectInitialize();
    void simulateFileOpen();
    // Shows the message and closes the window without asking: a failed load leaves nothing running.
    void endProgram(const QString &text);

private:
    // This and readProject return false only after endProgram has run, so a caller has nothing
    // left to do but return.
    bool unpack(const QString &archive, const QString &failureText);
    bool readProject();
    void sizeScreenHost();
    void applyStartLanguage();
    void rememberHost();
    void sendProjectHeader();
    void loadRetained(const QString &link1, const QString &link2);
    void showProject();
    void shapeAsPanel();

    QMainWindow &window_;
    LoadSite &site_;
};

void ProjectLoader::endProgram(const QString &text)
{
    platform::showMessage(&window_, QStringLiteral("Orvex"), text, platform::MsgIcon::Warning);
    // Set before close(), which delivers the close event before it returns; set afterwards, the
    // flag would come too late for that event.
    globals().forcedClose = true;
    window_.close();
}

// Unpacks the whole archive with its folders into the run folder. A result of 0 is success; any
// other ends the program with failureText, which lets each load word its own message.
bool ProjectLoader::unpack(const QString &archive, const QString &failureText)
{
    // A run folder made a link would have the project unpacked wherever the link points.
    const QString runFolder = globals().runFolder;
    if (!shell::IsPlainFolderUnder(QFile::encodeName(runFolder).toStdString(), QFile::encodeName(platform::machineRoot()).toStdString())) {
        const QString text = uiText(QStringLiteral("运行目录是链接或不在机器根目录内，工程未解包: ") + runFolder,
                                    QStringLiteral("The run folder is a link or lies outside the machine root, the project was not unpacked: ")
                                        + runFolder);
        addRecentEvent(text);
        endProgram(text);
        return false;
    }
    const int result = shell::SevenZipExtract(site_.sevenZipOwner(), archive, QStringLiteral("*.*"), globals().runFolder,
                                              shell::KeepPaths::Yes, shell::Recurse::Yes);
    // Cleared before the result is looked at, so the progress display does not stay behind the
    // failure message.
    site_.clearProgress();
    if (result == 0)
        return true;
    endProgram(failureText);
    return false;
}

// Reads the unpacked files, builds a complete ProjectLoad aside and only then puts it in place. A
// failed read returns before that point, so the load in place is never half replaced.
bool ProjectLoader::readProject()
{
    auto files = project::ReadProjectFiles(globals().runFolder, uiLanguage());
    if (!files) {
        addRecentEvent(uiText(QStringLiteral("工程加载失败: "), QStringLiteral("Project not loaded: "))
                       + QString::fromStdString(files.error().text));
        endProgram(initializeFailure());
        return false;
    }
    // Notes name files that were left out without failing the load; each becomes an event. They
    // are read here because the next step moves the contents of files away.
    for (const QString &note : files->notes)
        addRecentEvent(uiText(QStringLiteral("工程文件未加载: "), QStringLiteral("Project file not loaded: ")) + note);
    ProjectLoad next;
    next.project = keep(std::move(*files));
    // The macro slots are filled while next is still whole; after putInPlace it has been moved
    // from.
    LoadMacros(next.macros, next.project.macros);
    putInPlace(std::move(next));
    ResetRecipes();
    const LoadedProject &p = loadedProject();
    qCInfo(loadLog).noquote() << QStringLiteral("project loaded: image %1 bytes, screen %2 x %3, start screen %4, "
                                                "%5 alarm texts, Initial macro %6 instructions")
                                     .arg(p.image().size())
                                     .arg(p.screenSize.width)
                                     .arg(p.screenSize.height)
                                     .arg(p.header.startScreen)
                                     .arg(p.AlarmTextCount)
                                     .arg(p.macros.MacroCounts[0]);
    return true;
}

// For a 640 x 480 screen the host becomes 647 x 487. Only the load after a download uses this;
// simulation mode sizes the host in shapeAsPanel.
void ProjectLoader::sizeScreenHost()
{
    const project::ScreenSize size = loadedProject().screenSize;
    site_.screenHost()->setFixedSize(size.width + kHostMargin, size.height + kHostMargin);
}

// Writes the project's start language into its register before the menus are asked to follow.
// Whether this runs before or after loadRetained decides which language wins, and the two loads
// differ in that.
void ProjectLoader::applyStartLanguage()
{
    wordImage().write(registers::kInternalArea, registers::kProjectLanguage, loadedProject().header.startLanguage);
    site_.ApplyLanguageMenus();
}

// Stores the host as it was typed, while the event, the hint and a new list entry use the
// connected host, or the typed text when no connected host is known.
void ProjectLoader::rememberHost()
{
    const QString typed = site_.hostText();
    QString host = ConnectedHost();
    if (host.isEmpty())
        host = typed;
    // Without a user database the host is simply not remembered; the event and the hint below
    // still follow.
    if (const auto database = site_.userDatabase()) {
        const auto row = project::RememberHost(*database, typed);
        if (!row)
            addRecentEvent(uiText(QStringLiteral("主机列表未能写入: "), QStringLiteral("Host list not written: ")) + row.error());
        else if (*row == project::HostRow::Added)
            site_.addRememberedHost(typed, host);
    }
    addRecentEvent(uiText(QStringLiteral("主机[ ") + host + QStringLiteral(" ]连接成功！"),
                          QStringLiteral("Host[ ") + host + QStringLiteral(" ]Connect success!")));
    site_.setConnectedHostHint(host);
}

// Sends the first 128 bytes of the project image together with both link ports. The project must
// already be in place, with an image at least that long.
void ProjectLoader::sendProjectHeader()
{
    std::array<uint8_t, 128> header{};
    std::copy_n(loadedProject().image().begin(), header.size(), header.begin());
    SendFrame(link_frames::encode(link_frames::projectHeaderFrame(header, site_.linkPort1(), site_.linkPort2())));
}

void ProjectLoader::loadRetained(const QString &link1, const QString &link2)
{
    // Both results are taken before the test: joined directly with ||, a first file that loads
    // would keep the second from being read.
    const bool first = LoadRegisterDat(registers::kLink1Base, link1);
    const bool second = LoadRegisterDat(registers::kLink2Base, link2);
    // Retained values may include the language register, so the menus are set again as soon as one
    // file was loaded.
    if (first || second)
        site_.ApplyLanguageMenus();
}

// CurrentScreen is set before PageRefresh, so the refresh finds the start screen of the new
// project and not a number left from the one before.
void ProjectLoader::showProject()
{
    site_.screenHost()->setVisible(true);
    globals().CurrentScreen = loadedProject().header.startScreen;
    site_.PageRefresh();
}

// Loads the project a download left in the run folder. A missing or empty archive only gives a
// message and leaves the program running; once unpacking starts, a failure ends it. The order
// matters from there on: the project is in place before anything is sized or sent, the retained
// registers are loaded before the first screen shows, and the timer and the Initial macro start
// after that.
void ProjectLoader::newConnectInitialize()
{
    const Globals &g = globals();
    const QString archive = shell::FindMember(g.runFolder, kArchiveName);
    if (archive.isEmpty()) {
        // The last project, if any, stays as it was.
        platform::showMessage(&window_, QStringLiteral("Orvex"),
                              uiText(QStringLiteral("找不到文件 ！"), QStringLiteral("Can not find the file!")),
                              platform::MsgIcon::Warning);
        return;
    }
    // The server announces a project it has not got as an empty file: on a fresh machine that is
    // no broken download but a project still to be put in place, and the window waits for it.
    if (QFileInfo(archive).size() == 0) {
        const QString expected = platform::windowsPath(QStringLiteral("C:\\Taverlin.vn6"));
        const QString text =
            g.mode() == StartMode::Panel
                ? uiText(QStringLiteral("服务器没有可发送的工程：找不到 ") + expected + QStringLiteral(" ！"),
                         QStringLiteral("The server has no project to send: ") + expected + QStringLiteral(" is missing!"))
                : uiText(QStringLiteral("服务器没有可发送的工程 ！"), QStringLiteral("The server has no project to send!"));
        addRecentEvent(text);
        platform::showMessage(&window_, QStringLiteral("Orvex"), text, platform::MsgIcon::Warning);
        return;
    }
    if (!unpack(archive, uiText(QStringLiteral("打开文件失败 ！"), QStringLiteral("Fail to open the file!"))) || !readProject())
        return;
    sizeScreenHost();
    applyStartLanguage();
    rememberHost();
    // Only panel mode starts the recipe delay and sends the header; client mode answers further
    // down with MsgRemoteReady instead.
    if (g.mode() == StartMode::Panel) {
        site_.startRecipeSendDelay();
        sendProjectHeader();
    }
    LoadExtendDat();
    // The retained registers the server sent come after the header: their $8200 wins over the
    // start language.
    auto member = [&g](const QString &name) {
        // When the run folder has no such member, the plain path is passed on, such as <run
        // folder>/Link1.Dat, and the outcome is left to LoadRegisterDat.
        const QString found = shell::FindMember(g.runFolder, name);
        return found.isEmpty() ? g.runFolder + QLatin1Char('/') + name : found;
    };
    loadRetained(member(QStringLiteral("Link1.Dat")), member(QStringLiteral("Link2.Dat")));
    // Sent only after the project, its start language and the retained registers have been dealt
    // with.
    if (g.mode() == StartMode::Client)
        SendFrame(link_frames::encode(link_frames::MsgRemoteReady{}));
    ShowSimulatedKeyPad(site_.simulatedKeyPadChecked());
    showProject();
    site_.startTimer100ms();
    // Slot 0 is the Initial macro; a count of 0 means it has no instructions and is not run. It
    // comes after showProject, so the start screen is already up.
    if (loadedProject().macros.MacroCounts[0] != 0)
        RunMacro(0);
    StartAutomaticForms();
}

// Loads the compiled project at start in simulation mode. Every failure here ends the program, a
// missing archive included, since no download can follow that would bring a project. No frame is
// sent from here, and the retained registers come from the program folder instead of the run
// folder.
void ProjectLoader::simulateFileOpen()
{
    loadRetained(platform::programFolder() + QStringLiteral("Link1.Dat"), platform::programFolder() + QStringLiteral("Link2.Dat"));
    const QString archive = shell::FindMember(platform::windowsPath(QStringLiteral("C:\\")), kArchiveName);
    if (archive.isEmpty()) {
        endProgram(uiText(QStringLiteral("找不到 C:\\Taverlin.vn6 您还没有编译工程 ！"),
                          QStringLiteral("Can not find C:\\Taverlin.vn6 You did not compile the project!")));
        return;
    }
    // The project is read from the run folder, so nothing else may be in it.
    const Globals &g = globals();
    // Done before unpacking, because emptying the folder afterwards would remove the project
    // itself. The machine root is passed along as the limit for what may be cleared.
    if (!shell::ClearFolder(QFile::encodeName(g.runFolder).toStdString(), 1, QFile::encodeName(platform::machineRoot()).toStdString())) {
        // What is left in it would be read as part of the project.
        const QString text = uiText(QStringLiteral("运行目录未能清空: ") + g.runFolder,
                                    QStringLiteral("Run folder could not be emptied: ") + g.runFolder);
        addRecentEvent(text);
        endProgram(text);
        return;
    }
    if (!unpack(archive, uiText(QStringLiteral("打开文件失败 ！"), QStringLiteral("Open file failed!"))) || !readProject())
        return;
    LoadExtendDat();
    // Called directly, where the download load in panel mode only starts a delay, so the recipes
    // are dealt with before the first screen shows.
    site_.ExtendSendDlyTimer();
    shapeAsPanel();
    // Here the start language comes after the retained registers and wins over their $8200.
    applyStartLanguage();
    ShowSimulatedKeyPad(true);
    showProject();
    globals().currentAccessLevel = 5;
    site_.startTimer100ms();
    if (loadedProject().macros.MacroCounts[0] != 0)
        RunMacro(0);
}

// Turns the main window into a frameless panel with rounded corners. A screen of 800 x 600 gives a
// host of 807 x 607 and, with 30 pixels of rim on each side, a window of 867 x 667.
void ProjectLoader::shapeAsPanel()
{
    const project::ScreenSize size = loadedProject().screenSize;
    QFrame *host = site_.screenHost();
    // The host stays hidden while the window is reshaped; showProject makes it visible again.
    host->setVisible(false);
    // Changing a window flag hides the window in Qt, which is why show() is needed at the end.
    window_.setWindowFlag(Qt::FramelessWindowHint, true);
    window_.menuBar()->setVisible(false);
    const int width = size.width + kHostMargin + 2 * kPanelRim;
    const int height = size.height + kHostMargin + 2 * kPanelRim;
    host->setFixedSize(width - 2 * kPanelRim, height - 2 * kPanelRim);
    // The rim comes from the layout's margins: with 30 pixels on each side the fixed host exactly
    // fills the fixed window.
    if (QLayout *layout = host->parentWidget()->layout())
        layout->setContentsMargins(kPanelRim, kPanelRim, kPanelRim, kPanelRim);
    window_.setFixedSize(width, height);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // A host under 600 pixels high is centred and then raised by 50, a higher one starts 5
        // below the top of the free area. With 1080 free rows from 0, a 480 row screen has a host
        // of 487 and a window of 547, so top is 266 - 50 = 216.
        const int top = host->height() < 600 ? area.y() + (area.height() - height) / 2 - 50 : area.y() + 5;
        window_.move(area.x() + (area.width() - width) / 2, top);
    }
    site_.ShowPanelDecorations();
    // The mask is cut for exactly this width and height, so it must be made again if the window
    // size changes.
    window_.setMask(panelOutline(QSize(width, height)));
    window_.show();
}

void TMainForm::NewConnectInitialize()
{
    ProjectLoader loader(*this, static_cast<LoadSite &>(*this));
    try {
        // An exception from any step ends the program like an unreadable project does; steps
        // already done, such as a new project put in place, are not undone.
        loader.newConnectInitialize();
    } catch (const std::exception &) {
        loader.endProgram(initializeFailure());
    }
}

void TMainForm::SimulateFileOpen()
{
    ProjectLoader loader(*this, static_cast<LoadSite &>(*this));
    try {
        // The same guard as for a download: the program closes with a message instead of going on
        // with a partly applied project.
        loader.simulateFileOpen();
    } catch (const std::exception &) {
        loader.endProgram(initializeFailure());
    }
}

} // namespace orvex
