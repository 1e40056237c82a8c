#include "shell/link_client/link_client.h"

#include "platform/window_messages.h"
#include "shell/link_frames/frame_builder.h"
#include "shell/link_frames/frame_words.h"

#include <QLoggingCategory>

#include <algorithm>
#include <limits>
#include <vector>

namespace link_client {

namespace {

Q_LOGGING_CATEGORY(linkLog, "orvex.link", QtWarningMsg)

const QString kConnecting = QStringLiteral(" 连接中。。。");
const QString kConnectingEnglish = QStringLiteral(" Connection...");
const QString kInterrupted = QStringLiteral(" 断线中。。。");
const QString kInterruptedEnglish = QStringLiteral(" Disconnect...");

// Resets the flag on every way out of a connect attempt, or earlier when released.
class Busy {
public:
    explicit Busy(bool &flag) : flag_(&flag) { *flag_ = true; }
    ~Busy() { release(); }
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;
    void release()
    {
        if (flag_ != nullptr)
            *flag_ = false;
        flag_ = nullptr;
    }

private:
    bool *flag_;
};

const QString kServerProgram = QStringLiteral("Merlo_Server");

} // namespace

QStringList serverArguments(const ConnectRequest &request)
{
    QStringList arguments{kFromOrvexArgument};
    if (request.panelPort != ConnectRequest{}.panelPort)
        arguments << QStringLiteral("--port") << QString::number(request.panelPort);
    return arguments;
}

int64_t linkPort(const ConnectRequest &request)
{
    if (!request.remote)
        return request.mode == LinkMode::Panel ? request.panelPort : request.clientPort;
    QString digits;
    for (QChar c : request.forwardingPort) {
        if (c.isDigit())
            digits += c;
    }
    bool ok = true;
    const qlonglong forwarding = digits.isEmpty() ? 0 : digits.toLongLong(&ok);
    // Too many digits for any number: as far past 65535 as it gets.
    if (!ok)
        return std::numeric_limits<int64_t>::max();
    return forwarding + request.startPort;
}

bool acceptsSwitchScreen(std::intptr_t screen, int currentScreen)
{
    return screen >= 0 && screen < 240 && screen != currentScreen;
}

LinkClient::LinkClient(LinkWindow &window, QObject *messageTarget, LinkContext context, LinkOptions options)
    : window_(window), messageTarget_(messageTarget), context_(std::move(context)), options_(options)
{
}

LinkClient::~LinkClient() { closeWithoutEvent(); }

bool LinkClient::connected() const { return socket_ && socket_->isOpen(); }

void LinkClient::GoToNewClick(const ConnectRequest &request)
{
    if (connecting_)
        return;
    Busy busy(connecting_);
    bool serverStarted = false;
    if (request.mode == LinkMode::Panel) {
        serverStarted = window_.startProgram(kServerProgram, serverArguments(request));
        window_.delayWithMessages(100);
    }
    const int64_t port = linkPort(request);
    if (port > 65535 || port < 0) {
        portTooLarge();
        return;
    }
    window_.setConnectEnabled(false);
    state_.transferWatchdogTicks = kWatchdogConnecting;
    const bool wasConnected = connected();
    bool emptied = true;
    if (wasConnected) {
        const LeftServer left = leavePreviousServer(request);
        serverStarted = serverStarted || left.serverStarted;
        emptied = left.emptied;
    }
    const QString host = window_.lookUpHost(request.hostText).value_or(request.hostText);
    const auto retryFor = serverStarted ? options_.serverStartRetry : std::chrono::milliseconds(0);
    if (!connectTo(host, static_cast<uint16_t>(port), retryFor)) {
        busy.release();
        connectFailed(request);
        return;
    }
    // What an earlier link left, a dropped one included, must not mix with the next project (a
    // stale sub-macro or picture would be loaded with it), yet the project still shown draws from
    // it until a new link is made: a Connect that fails keeps it whole.
    // A run folder that is a link or cannot be emptied takes no download at all.
    if (!wasConnected)
        emptied = emptyRunFolder();
    if (!emptied) {
        closeWithoutEvent();
        window_.setConnectEnabled(true);
        window_.showMessage(QStringLiteral("Orvex"),
                            text(QStringLiteral("运行目录未能清空，未连接服务器 ！\n") + window_.runFolder(),
                                 QStringLiteral("The run folder could not be emptied, so no connection was made!\n")
                                     + window_.runFolder()),
                            Notice::Warning);
        return;
    }
    state_.transferWatchdogTicks = kWatchdogTransfer;
    port_ = static_cast<uint16_t>(port);
    strangerWatch_ = request.mode == LinkMode::Panel && serverStarted;
    startReceiver();
    writeNow(link_frames::encode(link_frames::MsgStartTransfer{}));
    window_.setStatusText(QStringLiteral(" Start Transfer..."));
}

void LinkClient::portTooLarge()
{
    window_.showMessage(text(QStringLiteral("端口号设置错误"), QStringLiteral("Port number setting error")),
                        text(QStringLiteral("远程路由器转发起始端口号 + 转发端口号大于 65535 ！"),
                             QStringLiteral("The remote router forwarded the starting port number + forwarding port "
                                            "number greater than 65535!")),
                        Notice::Warning);
    window_.focusForwardingPort();
}

// A press while connected starts over: the old link closes, the run folder empties, and in panel
// mode Merlo_Server is started again.
LinkClient::LeftServer LinkClient::leavePreviousServer(const ConnectRequest &request)
{
    const QString previous = host_;
    disconnectWithoutEvent();
    event(QStringLiteral("主机[ ") + previous + QStringLiteral(" ]断开！"), QStringLiteral("Host[ ") + previous + QStringLiteral(" ]Disconnect!"));
    LeftServer left;
    left.emptied = emptyRunFolder();
    if (left.emptied)
        event(QStringLiteral("清理数据成功 ！"), QStringLiteral("Clean data successfully!"));
    window_.delayWithMessages(2688);
    left.serverStarted = request.mode == LinkMode::Panel && window_.startProgram(kServerProgram, serverArguments(request));
    return left;
}

bool LinkClient::emptyRunFolder(const QStringList &keep)
{
    if (keep.isEmpty())
        state_.receivedFiles.take();
    if (window_.clearRunFolder(keep))
        return true;
    event(QStringLiteral("运行目录未能清空！"), QStringLiteral("Run folder could not be emptied!"));
    return false;
}

// A server started a moment ago needs a while before it listens, and until then a connect is
// refused at once: it is tried again until the server listens or retryFor is over.
bool LinkClient::connectTo(const QString &host, uint16_t port, std::chrono::milliseconds retryFor)
{
    // A link the server closed whose notice has not been handled yet goes quietly.
    closeWithoutEvent();
    host_ = host;
    const auto deadline = std::chrono::steady_clock::now() + retryFor;
    for (;;) {
        auto socket = LinkSocket::connectTo(host.toStdString(), port, options_.connectTimeout);
        if (socket) {
            socket_ = std::move(*socket);
            ++serial_;
            return true;
        }
        if (socket.error().kind != ConnectError::Refused || std::chrono::steady_clock::now() >= deadline) {
            qCWarning(linkLog).noquote() << "connect to" << host << port << "failed:" << QString::fromStdString(socket.error().text);
            return false;
        }
        window_.delayWithMessages(options_.retryPauseMs);
    }
}

void LinkClient::startReceiver()
{
    state_.fileTransferActive = false;
    state_.progressPosted = false;
    ReceiverSetup setup;
    setup.state = &state_;
    setup.words = context_.words;
    setup.bits = context_.bits;
    setup.receiverIdle = context_.receiverIdle;
    setup.window = messageTarget_;
    setup.serial = serial_;
    setup.runFolder = window_.runFolder();
    setup.chineseUI = window_.chineseUI();
    setup.recentEvent = context_.recentEvent;
    setup.maxDownloadBytes = options_.maxDownloadBytes;
    setup.chunksInFlight = TTCPthread::kChunksInFlight;
    receiver_ = std::make_unique<TTCPthread>(std::move(setup));
    receiver_->AttachClient(socket_);
    receiver_->Resume();
}

void LinkClient::connectFailed(const ConnectRequest &request)
{
    QString message = text(QStringLiteral("无法连接服务器，请稍后重试 ！"), QStringLiteral("Unable to connect to the server, please try again!"));
    // The server's own box about it may stand behind this full-screen window: its reason is
    // said here too.
    if (const auto why = request.mode == LinkMode::Panel ? window_.serverListenFailure() : std::nullopt) {
        const QString reason = listenReason(*why);
        message += QLatin1Char('\n') + reason;
        context_.recentEvent(reason);
    }
    window_.showMessage(QStringLiteral("Orvex"), message, Notice::Warning);
    event(QStringLiteral("连接服务器失败或者对方已经中断传输！"), QStringLiteral("Failed to connect to server or other has interrupt transmission!"));
    disconnect();
    window_.setConnectEnabled(true);
    const bool local = request.hostText == QStringLiteral("127.0.0.1") || request.hostText == QStringLiteral("Localhost");
    if (request.mode != LinkMode::Client || !local)
        return;
    if (!window_.askYesNo(QStringLiteral("Orvex"), QStringLiteral("Start Local Server ?")))
        return;
    // A server program outside this system; when it is missing the next attempt fails alike.
    window_.startProgram(QStringLiteral("ZemlorServer"), {});
    window_.delayWithMessages(100);
    GoToNewClick(request);
}

QString LinkClient::listenReason(const QString &why) const
{
    return text(QStringLiteral("Merlo_Server 无法监听: "), QStringLiteral("Merlo_Server cannot listen: ")) + why;
}

// The Merlo_Server started for this link could not listen, so what answered on its port is some
// other program: the link ends, and the operator learns what answered and why. Until the project
// has come, the server's word is looked for at every tick.
bool LinkClient::refuseStranger(std::chrono::milliseconds waitFor)
{
    if (!strangerWatch_)
        return false;
    std::optional<QString> why = window_.serverListenFailure();
    if (!why && waitFor.count() > 0) {
        // A link the stranger closed at once can come before the server's word.
        strangerWatch_ = false;
        const auto deadline = std::chrono::steady_clock::now() + waitFor;
        while (!why && std::chrono::steady_clock::now() < deadline) {
            window_.delayWithMessages(options_.retryPauseMs);
            why = window_.serverListenFailure();
        }
    }
    if (!why)
        return false;
    strangerWatch_ = false;
    disconnect();
    const QString stranger = text(QStringLiteral("端口 %1 上应答的程序不是 Merlo_Server ！").arg(port_),
                                  QStringLiteral("What answers on port %1 is not Merlo_Server!").arg(port_));
    context_.recentEvent(stranger);
    const QString reason = listenReason(*why);
    context_.recentEvent(reason);
    window_.showMessage(QStringLiteral("Orvex"), stranger + QLatin1Char('\n') + reason, Notice::Warning);
    return true;
}

void LinkClient::disconnect()
{
    if (!socket_)
        return;
    closeWithoutEvent();
    IdTCPClient1Disconnected();
}

void LinkClient::disconnectWithoutEvent()
{
    if (!socket_)
        return;
    closeWithoutEvent();
    state_.linkActivityTicks = 0;
    showDisconnected();
}

void LinkClient::IdTCPClient1Disconnected()
{
    state_.linkActivityTicks = 0;
    // A download the server dropped is over with the link: Connect is given back now, not when
    // the transfer's watchdog runs out.
    state_.transferWatchdogTicks = 0;
    if (!connecting_)
        window_.setConnectEnabled(true);
    context_.recentEvent(QStringLiteral("Host[ ") + host_ + QStringLiteral(" ]Disconnect！"));
    showDisconnected();
}

// Every way the link ends shows on the lamp and the status bar, not only the watchdog's.
void LinkClient::showDisconnected()
{
    window_.showLinkDown();
    window_.showValuesLive(false);
    window_.setStatusText(text(QStringLiteral("主机[ ") + host_ + QStringLiteral(" ]断开！"),
                               QStringLiteral("The host [") + host_ + QStringLiteral(" ] Disconnect!")));
}

void LinkClient::closeWithoutEvent()
{
    if (socket_)
        socket_->shutdown();
    receiver_.reset();
    socket_.reset();
    state_.fileTransferActive = false;
}

// A register or bit block on its way to the server: until the link brings its values back, a block
// the PLC was read for before it had them does not undo the write in the images.
void LinkClient::holdSentValues(std::span<const uint8_t> frame)
{
    constexpr size_t kHead = 8;   // code, area, count, first address
    if (frame.size() < kHead + 2)
        return;
    const uint16_t code = link_frames::detail::wordAt(frame, 0);
    const int area = link_frames::detail::wordAt(frame, 2);
    const size_t count = std::min<size_t>(link_frames::detail::wordAt(frame, 4), (frame.size() - kHead - 2) / 2);
    const int first = link_frames::detail::wordAt(frame, 6);
    if (code == 3 && context_.words != nullptr) {
        std::vector<uint16_t> values(count);
        for (size_t i = 0; i < count; ++i)
            values[i] = link_frames::detail::wordAt(frame, kHead + 2 * i);
        context_.words->holdBlock(area, first, values);
    } else if (code == 4 && context_.bits != nullptr) {
        std::vector<uint8_t> values(count);
        for (size_t i = 0; i < count; ++i)
            values[i] = (link_frames::detail::wordAt(frame, kHead + 2 * i) & 0xFF) != 0 ? 1 : 0;
        context_.bits->holdBlock(area, first, values);
    }
}

void LinkClient::writeNow(std::span<const uint8_t> frame)
{
    if (!connected() || frame.empty())
        return;
    holdSentValues(frame);
    socket_->write(frame);
}

void LinkClient::SendFrame(std::span<const uint8_t> frame)
{
    if (frame.size() > kSendBufferBytes) {
        event(QStringLiteral("数据帧过长(%1 字节)，未发送！").arg(frame.size()),
              QStringLiteral("Frame too long (%1 bytes), not sent!").arg(frame.size()));
        return;
    }
    if (!connected())
        return;
    const bool transferring = state_.fileTransferActive;
    if (!transferring && queue_.waiting() == 0) {
        writeNow(frame);
        return;
    }
    // Behind the frames that wait, never ahead of them. Outside a transfer a full queue lets its
    // oldest frame go now rather than overwrite one.
    if (!transferring && queue_.full())
        writeNow(queue_.takeNext());
    std::vector<uint8_t> overwritten;
    if (!queue_.push(frame, &overwritten))
        event(QStringLiteral("文件传输期间数据帧过长(%1 字节)，未发送！").arg(frame.size()),
              QStringLiteral("Frame too long to wait for the transfer (%1 bytes), not sent!").arg(frame.size()));
    tellOverwritten(overwritten);
}

// Nine frames wait for the transfer's end and a tenth took the place of the last: a register or
// bit write lost so is told with its register, the operator having confirmed it.
void LinkClient::tellOverwritten(std::span<const uint8_t> frame)
{
    if (frame.size() < 10)
        return;
    const uint16_t code = link_frames::detail::wordAt(frame, 0);
    const int area = link_frames::detail::wordAt(frame, 2);
    const int first = link_frames::detail::wordAt(frame, 6);
    if (code == 3)
        event(QStringLiteral("文件传输期间发送队列已满：字区 %1 地址 %2 的写入未发送！").arg(area).arg(first),
              QStringLiteral("Send queue full during the transfer: the write of word area %1 address %2 was not sent!")
                  .arg(area)
                  .arg(first));
    else if (code == 4)
        event(QStringLiteral("文件传输期间发送队列已满：位区 %1 位 %2 的写入未发送！").arg(area).arg(first),
              QStringLiteral("Send queue full during the transfer: the write of bit area %1 bit %2 was not sent!")
                  .arg(area)
                  .arg(first));
}

void LinkClient::Timer500msTimer()
{
    if (connected() && refuseStranger(std::chrono::milliseconds(0)))
        return;
    flushQueue();
    watchTransfer();
    watchActivity();
}

// One queued frame per tick, so that a burst after a transfer does not flood the server.
void LinkClient::flushQueue()
{
    if (state_.fileTransferActive)
        return;
    writeNow(queue_.takeNext());
}

void LinkClient::watchTransfer()
{
    if (window_.connectEnabled() || connecting_)
        return;
    if (state_.transferWatchdogTicks > 0) {
        --state_.transferWatchdogTicks;
        return;
    }
    window_.setConnectEnabled(true);
    disconnectWithoutEvent();
    const QString message = text(QStringLiteral("主机[ ") + host_ + QStringLiteral(" ]断开！"),
                                 QStringLiteral("The host [") + host_ + QStringLiteral(" ] Disconnect!"));
    context_.recentEvent(message);
    showDisconnected();
}

// 15 s without a frame shows the link interrupted; it stays open and recovers by itself.
void LinkClient::watchActivity()
{
    const bool transferring = state_.fileTransferActive;
    const QString status = window_.statusText();
    if (state_.linkActivityTicks > 0) {
        --state_.linkActivityTicks;
        window_.toggleLinkIcon();
        if (transferring)
            return;
        if (connected() && (status == kInterrupted || status == kInterruptedEnglish))
            event(QStringLiteral("主机[ ") + host_ + QStringLiteral(" ]恢复！"), QStringLiteral("Host [") + host_ + QStringLiteral(" Recovery!"));
        window_.setStatusText(text(kConnecting, kConnectingEnglish));
        window_.showValuesLive(true);
        return;
    }
    if (transferring || (status != kConnecting && status != kConnectingEnglish))
        return;
    if (connected())
        event(QStringLiteral("主机[ ") + host_ + QStringLiteral(" ]中断！"), QStringLiteral("Host[ ") + host_ + QStringLiteral(" ]Interrupt!"));
    window_.setStatusText(text(kInterrupted, kInterruptedEnglish));
    // A server that has gone closes the link, which shows as that; an open link that stays
    // silent is a server with nothing to relay.
    if (connected())
        window_.showPlcSilent();
    else
        window_.showValuesLive(false);
}

bool LinkClient::WndProc(const platform::WindowMessageEvent &message)
{
    switch (message.message()) {
    case WM_TRANSFERDONE: transferDone(); return true;
    case WM_SWITCHSCREEN:
        if (acceptsSwitchScreen(message.wParam(), window_.currentScreen()))
            window_.showScreen(static_cast<int>(message.wParam()));
        return true;
    case WM_PORTFAILED: showPortFailed(message.wParam()); return true;
    case WM_LINKPROGRESS: showProgress(); return true;
    case WM_LINKCLOSED: linkClosed(message.wParam()); return true;
    case WM_IMAGESCHANGED: window_.imagesChanged(); return true;
    case WM_WRITEGIVENUP: tellGivenUp(message.wParam()); return true;
    default: return false;
    }
}

void LinkClient::transferDone()
{
    if (refuseStranger(std::chrono::milliseconds(0)))
        return;
    strangerWatch_ = false;
    window_.setStatusText(QStringLiteral(" Sum Send Is Completed..."));
    // The project unpacks into a folder that holds only what this download brought.
    const QStringList received = state_.receivedFiles.take();
    if (!received.isEmpty())
        emptyRunFolder(received);
    window_.NewConnectInitialize();
    window_.setConnectEnabled(true);
}

void LinkClient::showPortFailed(std::intptr_t port)
{
    const QString number = QString::number(port);
    if (window_.chineseUI())
        window_.showMessage(QStringLiteral("打开串口( ") + number + QStringLiteral(" )失败"),
                            QStringLiteral("当前串口号已经被占用，或其它错误 ！\n请选择其它串口，或检查串口设置是否正确。"),
                            Notice::Information);
    else
        window_.showMessage(QStringLiteral("Open the serial port (") + number + QStringLiteral(" )fail"),
                            QStringLiteral("Serial number has been occupied, or other errors!\nPlease select other serial "
                                           "ports, or check whether the serial port is set correctly."),
                            Notice::Information);
}

// Its register shows the PLC's value again once the server's read back arrives; the event says
// which entry that undid.
void LinkClient::tellGivenUp(std::intptr_t packed)
{
    const auto bits = static_cast<uint64_t>(packed);
    const bool bit = (bits & 1u) != 0;
    const bool unknown = (bits & 2u) != 0;
    const int area = static_cast<int>((bits >> 2) & 0x3Fu);
    const int address = static_cast<int>((bits >> 32) & 0xFFFFu);
    const QString zhWhere = bit ? QStringLiteral("位区 %1 位 %2").arg(area).arg(address)
                                : QStringLiteral("字区 %1 地址 %2").arg(area).arg(address);
    const QString enWhere = bit ? QStringLiteral("bit area %1 bit %2").arg(area).arg(address)
                                : QStringLiteral("word area %1 address %2").arg(area).arg(address);
    if (unknown)
        event(zhWhere + QStringLiteral(" 的写入 PLC 未应答，可能未执行，显示 PLC 中的值！"),
              QStringLiteral("The write of ") + enWhere
                  + QStringLiteral(" got no answer from the PLC and may not have run: the PLC's value is shown!"));
    else
        event(zhWhere + QStringLiteral(" 的写入未到达 PLC，显示 PLC 中的值！"),
              QStringLiteral("The write of ") + enWhere + QStringLiteral(" did not reach the PLC: the PLC's value is shown!"));
}

void LinkClient::showProgress()
{
    state_.progressPosted = false;
    window_.setStatusText(QStringLiteral(" 当前传输位置%1/大小%2")
                              .arg(state_.progressReceived.load())
                              .arg(state_.progressSize.load()));
}

// The server closed the link, or a write failed. A notice from a connection already closed here
// is late news and changes nothing.
void LinkClient::linkClosed(std::intptr_t serial)
{
    if (serial != serial_ || !socket_)
        return;
    if (!refuseStranger(options_.serverStartRetry))
        disconnect();
}

void LinkClient::event(const QString &chinese, const QString &english) { context_.recentEvent(text(chinese, english)); }

QString LinkClient::text(const QString &chinese, const QString &english) const
{
    return window_.chineseUI() ? chinese : english;
}

} // namespace link_client
