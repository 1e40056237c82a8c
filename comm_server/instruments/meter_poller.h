// One instrument port's poller: sends one text command at a time, waits for the reply that echoes
// it, and stores what the instrument said as text registers in word area 1. Plain state machine
// over its port; the 25 ms timer belongs to the caller. Main thread only.
#pragma once

#include "comm_server/instruments/meter_numbers.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace merlo {

class CommPort;
class MeterCommandQueues;
class MeterOutputs;
class MeterStatistics;
struct ServerContext;

enum class MeterKind { TH2817A, AT682 };

struct MeterPortInfo {
    const char *component;
    MeterKind kind;
    int base;    // first word of the instrument's registers in word area 1
    int queue;   // its meter command queue
};

inline constexpr std::array<MeterPortInfo, 6> kMeterPorts{{
    {"TTH2817A_1", MeterKind::TH2817A, 0, 0},
    {"TTH2817A_2", MeterKind::TH2817A, 1000, 1},
    {"TTH2817A_3", MeterKind::TH2817A, 2000, 2},
    {"TAT682_1", MeterKind::AT682, 3000, 3},
    {"TTH2817A_5", MeterKind::TH2817A, 7000, 4},
    {"TTH2817A_6", MeterKind::TH2817A, 7500, 5},
}};

struct MeterPollState {
    bool ready = true;         // the last command is finished
    int step = 0;              // the query to send next
    uint32_t doneMask = 0;     // one bit per query answered since the port opened
    int waitTicks = 0;
    std::string command;       // the command last sent, with its line feed
    std::string reply;         // collected so far
};

class MeterPoller {
public:
    // About 1.5 s of 25 ms ticks.
    static constexpr int kReplyTicks = 60;

    // aux 0 .. 5 for AUX1 .. AUX6.
    MeterPoller(int aux, ServerContext &context, CommPort &port, MeterCommandQueues &queues,
                MeterStatistics &statistics, MeterOutputs &out);

    // Opens the port with the AUX settings of the instrument page; an open port is closed first.
    void LinkInitialize();
    void ComLinkClose();
    // One poll step, every 25 ms while the timer runs.
    void Timer1Timer();

    bool isOpen() const { return open_; }
    bool timerEnabled() const { return open_; }
    const MeterPollState &state() const { return state_; }
    double nominal() const { return nominal_; }
    // AUX1's tolerance limits from its latest tolerance reply; 0 until the first.
    double lowerLimit() const { return lower_; }
    double upperLimit() const { return upper_; }

private:
    int lastStep() const;
    int restartStep() const;
    std::string queryOf(int step) const;
    void sendNext();
    void awaitReply();
    bool replyComplete() const;
    void handleReply(int sent, const std::string &payload);
    bool handleTh2817a(int sent, const std::string &payload);
    bool handleAt682(int sent, const std::string &payload);
    bool isReading(int sent) const;
    bool settingEchoed();

    bool compareMode(const std::string &payload);
    bool tolerance(int bin, const std::string &payload);
    bool limits(const std::string &payload);
    bool nominalReply(const std::string &payload);
    bool frequency(const std::string &payload);
    bool level(const std::string &payload);
    bool rangeAuto(const std::string &payload);
    bool range(const std::string &payload);
    bool aperture(const std::string &payload);
    bool meterReading(const std::string &payload);
    void meanTexts();

    bool resistance(const std::string &payload);
    bool resistanceRange(const std::string &payload);
    bool resistanceReading(const std::string &payload);

    // Stores a text field and broadcasts count words from the field's start.
    void putText(int offset, const std::string &text, int n);
    void putWord(int offset, uint16_t value);
    void increment(int offset);
    void broadcast(int count, int offset);
    void remember(std::deque<double> &history, double value, std::size_t most);

    int aux_;
    MeterPortInfo info_;
    ServerContext &context_;
    CommPort &port_;
    MeterCommandQueues &queues_;
    MeterStatistics &statistics_;
    MeterOutputs &out_;

    bool open_ = false;
    int pauseTicks_ = 0;
    MeterPollState state_;
    double nominal_ = 0;
    double lower_ = 0;
    double upper_ = 0;
    std::deque<double> primaries_;     // newest first
    std::deque<double> secondaries_;
};

} // namespace merlo
