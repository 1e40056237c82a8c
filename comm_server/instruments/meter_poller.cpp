/*
 * Polls one instrument over its serial port, one command at a time. Each timer tick either sends
 * the next command or collects the reply to the last one, and state_.ready says which. A command
 * waiting in the client queue goes first, else the query table of the meter kind supplies the next
 * one. handleReply passes the payload on by the step that was sent and marks it in doneMask; once
 * all settings have been read, the cycle shrinks to the readings. Ticks do nothing until
 * LinkInitialize has opened the port.
 */
#include "comm_server/instruments/meter_poller.h"

#include "comm_server/instruments/meter_outputs.h"
#include "comm_server/instruments/meter_queues.h"
#include "comm_server/instruments/meter_statistics.h"
#include "comm_server/instruments/register_text.h"
#include "comm_server/serial_port/comm_port.h"
#include "comm_server/server_core/server_context.h"

namespace merlo {

namespace {

// The index is the step number, and handleTh2817a reads the reply by the same number, so both must
// change together. The compare mode comes before the tolerances and the automatic range before the
// range, because the later replies are stored according to the words that the earlier ones wrote.
constexpr std::array<const char *, 18> kTh2817aQueries{
    "DISP:PAGE MEAS\n", "DISP:PAGE MEAS\n", "DISP:PAGE MEAS\n", "DISP:PAGE MEAS\n",
    "COMP:MODE?\n", "COMP:TOL:BIN1?\n", "COMP:TOL:BIN2?\n", "COMP:TOL:BIN3?\n",
    "COMP:SLIM?\n", "COMP:TOL:NOM?\n", "FUNC:IMP?\n", "FREQ?\n", "VOLT:LEV?\n",
    "FUNC:IMP:RANG:AUTO?\n", "FUNC:IMP:RANG?\n", "APER?\n", "FETC?\n", "FETC?\n",
};

constexpr std::array<const char *, 13> kAt682Queries{
    "ERR:TIP on\n", "STAT:CHAR\n", "ERR:SHAK on\n", "COMP:BEEP:SET on\n",
    "COMP:RES?\n", "COMP:RES?\n", "VOLT?\n", "VOLT?\n", "FUNC:RANG:AUTO?\n",
    "FUNC:RANG?\n", "APER?\n", "STATe?\n", "FETC?\n",
};

// Every query of the cycle but the readings answered: steps 3 .. 15, and 0 .. 11.
constexpr uint32_t kTh2817aAnswered = 0xFFF8;
constexpr uint32_t kAt682Answered = 4095;
// The AT682 takes 100 ms after a setting before it hears the next command.
constexpr int kAt682SettingPauseTicks = 4;

// The baud codes of the AUX baud lists "1200" .. "115200".
constexpr std::array<TComPortBaudRate, 8> kAuxBaudCodes{
    TComPortBaudRate::br1200, TComPortBaudRate::br2400, TComPortBaudRate::br4800, TComPortBaudRate::br9600,
    TComPortBaudRate::br19200, TComPortBaudRate::br38400, TComPortBaudRate::br57600, TComPortBaudRate::br115200,
};

// An item outside 0 .. 7 falls back to 9600 baud.
TComPortBaudRate auxBaud(int item)
{
    if (item < 0 || item >= static_cast<int>(kAuxBaudCodes.size()))
        return TComPortBaudRate::br9600;
    return kAuxBaudCodes[static_cast<std::size_t>(item)];
}

QString withoutLineFeed(const std::string &command)
{
    std::string text = command;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

MeterPoller::MeterPoller(int aux, ServerContext &context, CommPort &port, MeterCommandQueues &queues,
                         MeterStatistics &statistics, MeterOutputs &out)
    : aux_(aux), info_(kMeterPorts[static_cast<std::size_t>(aux)]), context_(context), port_(port), queues_(queues),
      statistics_(statistics), out_(out)
{
}

// The poll state, the nominal and the histories start afresh only after the port has opened, so
// the means never mix readings from before and after. The TH2817A begins at step 3, sending its
// page command once, the AT682 at step 0 with its four settings.
void MeterPoller::LinkInitialize()
{
    if (open_)
        ComLinkClose();
    const AuxPorts ports = context_.auxPorts.copy();
    const int com = ports.com[static_cast<std::size_t>(aux_)];
    port_.setComPort(com);
    port_.setComPortSpeed(auxBaud(ports.baud[static_cast<std::size_t>(aux_)]));
    port_.setPlainFraming();
    port_.clearReceivedText();
    const QString name = QStringLiteral("AUX%1.OpenPort (%2) ").arg(aux_ + 1).arg(com + 1);
    if (!port_.OpenPort()) {
        out_.log(name + QStringLiteral("Fail"));
        return;
    }
    out_.log(name + QStringLiteral("Succeed"));
    out_.setLamp(aux_, LampColour::Green);
    context_.auxOpen[static_cast<std::size_t>(aux_)] = true;
    open_ = true;
    pauseTicks_ = 0;
    state_ = MeterPollState{};
    state_.step = info_.kind == MeterKind::TH2817A ? 3 : 0;
    nominal_ = 0;
    primaries_.clear();
    secondaries_.clear();
}

void MeterPoller::ComLinkClose()
{
    context_.auxOpen[static_cast<std::size_t>(aux_)] = false;
    open_ = false;
    port_.ClosePort();
    out_.setLamp(aux_, LampColour::Grey);
    out_.showStep(aux_, QString());
}

int MeterPoller::lastStep() const
{
    return info_.kind == MeterKind::TH2817A ? 17 : 12;
}

// Where the cycle goes on after its last step. With every bit set only readings follow: 16, 17, 16
// for the TH2817A, 12 again and again for the AT682. One missing bit repeats the whole cycle,
// readings included.
int MeterPoller::restartStep() const
{
    if (info_.kind == MeterKind::TH2817A)
        return (state_.doneMask & kTh2817aAnswered) == kTh2817aAnswered ? 16 : 3;
    return (state_.doneMask & kAt682Answered) == kAt682Answered ? 12 : 0;
}

std::string MeterPoller::queryOf(int step) const
{
    const auto index = static_cast<std::size_t>(step);
    return info_.kind == MeterKind::TH2817A ? kTh2817aQueries[index] : kAt682Queries[index];
}

bool MeterPoller::isReading(int sent) const
{
    return sent == lastStep() || (info_.kind == MeterKind::TH2817A && sent == 16);
}

void MeterPoller::Timer1Timer()
{
    if (!open_)
        return;
    if (pauseTicks_ > 0) {
        --pauseTicks_;
        return;
    }
    if (state_.ready)
        sendNext();
    else
        awaitReply();
}

void MeterPoller::sendNext()
{
    std::string command;
    if (auto queued = queues_.takeNext(info_.queue)) {
        command = std::move(*queued) + "\n";
        // The setting is answered as the last start-up command, and the whole cycle follows it
        // so that the screens read the new settings back.
        state_.step = 3;
    } else {
        if (state_.step > lastStep() || state_.step < 0)
            state_.step = restartStep();
        command = queryOf(state_.step);
    }
    port_.WriteText(command);
    port_.clearReceivedText();
    out_.showStep(aux_, QString::number(state_.step));
    state_.command = std::move(command);
    // The step moves on at once, so until the reply is handled the command in flight is step - 1.
    // replyComplete and awaitReply count on that.
    ++state_.step;
    state_.ready = false;
    state_.waitTicks = 0;
    state_.reply.clear();
}

// The step is already one past the command sent, so below 5 means steps 0 .. 3, whose echo is the
// whole reply. FREQ? with its line feed has 6 characters and needs a reply of at least 8, else the
// echo's own line feed would pass for the end.
bool MeterPoller::replyComplete() const
{
    const std::string &reply = state_.reply;
    if (reply.empty() || reply.back() != '\n')
        return false;
    // From the mode query on, the echo is followed by at least one character and a line feed.
    return state_.step < 5 || reply.size() >= state_.command.size() + 2;
}

void MeterPoller::awaitReply()
{
    // The 61st tick without a full reply gives up. No bit is set, so a query of the cycle is asked
    // again once the cycle restarts.
    if (++state_.waitTicks > kReplyTicks) {
        state_.ready = true;
        state_.waitTicks = 0;
        return;
    }
    port_.PollInput();
    const std::string received = port_.TakeReceivedText();
    if (received.empty())
        return;
    // A reply may come in pieces over several ticks, so they are joined here. Text that does not
    // start with the command stays until the time runs out and sendNext clears it.
    state_.reply += received;
    port_.clearReceivedText();
    if (!replyComplete() || !state_.reply.starts_with(state_.command))
        return;
    // The payload follows the echo, without its final line feed.
    std::string payload = state_.reply.substr(state_.command.size());
    if (!payload.empty())
        payload.pop_back();
    state_.ready = true;
    out_.invertLamp(aux_);
    handleReply(state_.step - 1, payload);
    state_.waitTicks = 0;
}

// A refused reply leaves its bit clear, which keeps restartStep on the whole cycle. Readings set
// no bit, as they repeat anyway.
void MeterPoller::handleReply(int sent, const std::string &payload)
{
    const bool handled = info_.kind == MeterKind::TH2817A ? handleTh2817a(sent, payload) : handleAt682(sent, payload);
    if (handled && !isReading(sent))
        state_.doneMask |= 1u << sent;
}

bool MeterPoller::settingEchoed()
{
    out_.log(QStringLiteral("AUX%1.").arg(aux_ + 1) + withoutLineFeed(state_.command) + QStringLiteral(" Succeed！"));
    if (info_.kind == MeterKind::AT682)
        pauseTicks_ = kAt682SettingPauseTicks;
    return true;
}

void MeterPoller::putText(int offset, const std::string &text, int n)
{
    PutRegisterText(context_.words, text, info_.base + offset, n);
}

void MeterPoller::putWord(int offset, uint16_t value)
{
    context_.words.write(kMeterArea, info_.base + offset, value);
}

void MeterPoller::increment(int offset)
{
    const int address = info_.base + offset;
    context_.words.write(kMeterArea, address, static_cast<uint16_t>(context_.words.read(kMeterArea, address) + 1));
}

void MeterPoller::broadcast(int count, int offset)
{
    out_.broadcastWords(count, info_.base + offset);
}

void MeterPoller::remember(std::deque<double> &history, double value, std::size_t most)
{
    history.push_front(value);
    if (history.size() > most)
        history.pop_back();
}

} // namespace merlo
