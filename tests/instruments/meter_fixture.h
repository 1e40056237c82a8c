// An instrument poller over a scripted instrument, stepped tick by tick, with everything it shows
// and broadcasts recorded.
#pragma once

#include "comm_server/instruments/meter_poller.h"
#include "comm_server/instruments/meter_queues.h"
#include "comm_server/instruments/meter_statistics.h"
#include "comm_server/instruments/register_text.h"
#include "comm_server/serial_port/comm_port.h"
#include "comm_server/server_core/server_context.h"
#include "recorded_meter_outputs.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Answers a query with the echo of the command and one payload line, a command it has no answer
// for with the echo alone; raw replies replace both.
class ScriptedInstrument : public merlo::CommPort {
public:
    std::map<std::string, std::string> answers;   // command without its line feed -> payload
    std::map<std::string, std::string> raw;       // command without its line feed -> whole reply
    std::vector<std::string> heard;               // without line feeds
    std::size_t chunk = 1 << 20;                  // bytes a poll brings at most
    bool silent = false;
    bool opens = true;
    int com = -1;
    std::optional<merlo::TComPortBaudRate> speed;

    bool setComPort(int index) override
    {
        if (open_)
            return false;
        com = index;
        return true;
    }
    void setComPortSpeed(merlo::TComPortBaudRate rate) override { speed = rate; }
    void setPlainFraming() override {}
    bool OpenPort() override { return open_ = opens; }
    void ClosePort() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    int64_t WriteText(std::string_view text) override
    {
        std::string command(text);
        if (!command.empty() && command.back() == '\n')
            command.pop_back();
        heard.push_back(command);
        if (silent)
            return static_cast<int64_t>(text.size());
        if (const auto r = raw.find(command); r != raw.end()) {
            pending_ += r->second;
        } else {
            pending_ += std::string(text);
            if (const auto a = answers.find(command); a != answers.end())
                pending_ += a->second + "\n";
        }
        return static_cast<int64_t>(text.size());
    }
    void PollInput() override
    {
        const std::size_t n = std::min(chunk, pending_.size());
        received_ += pending_.substr(0, n);
        pending_.erase(0, n);
    }
    std::string TakeReceivedText() const override { return received_; }
    void clearReceivedText() override { received_.clear(); }
    // Bytes that arrive unasked.
    void push(const std::string &bytes) { pending_ += bytes; }

private:
    bool open_ = false;
    std::string pending_;
    std::string received_;
};

// The answers of a TH2817A that measures a 1 uF capacitor within every limit.
inline std::map<std::string, std::string> th2817aAnswers()
{
    return {
        {"COMP:MODE?", "PTOL"},
        {"COMP:TOL:BIN1?", "-1.0000,1.0000"},
        {"COMP:TOL:BIN2?", "-2.0000,2.0000"},
        {"COMP:TOL:BIN3?", "-5.0000,5.0000"},
        {"COMP:SLIM?", "0.00000,0.01300"},
        {"COMP:TOL:NOM?", "1.00000E-06"},
        {"FUNC:IMP?", "CPD"},
        {"FREQ?", "1000"},
        {"VOLT:LEV?", "1.000"},
        {"FUNC:IMP:RANG:AUTO?", "0"},
        {"FUNC:IMP:RANG?", "100"},
        {"APER?", "MED, 1"},
        {"FETC?", "1.00500E-06,0.00750,1"},
    };
}

inline std::map<std::string, std::string> at682Answers()
{
    return {
        {"COMP:RES?", "1.5E9"},
        {"VOLT?", "500"},
        {"FUNC:RANG:AUTO?", "on"},
        {"FUNC:RANG?", "2"},
        {"APER?", "FAST"},
        {"STATe?", "IDLE"},
        {"FETC?", "2.0E9,500,PASS"},
    };
}

struct MeterFixture {
    merlo::ServerContext context;
    RecordedMeterOutputs out;
    merlo::MeterCommandQueues queues;
    merlo::MeterStatistics statistics{context.words, out};
    ScriptedInstrument port;
    int aux;
    merlo::MeterPoller poller;

    explicit MeterFixture(int auxIndex = 0)
        : aux(auxIndex), poller(auxIndex, context, port, queues, statistics, out)
    {
        port.answers = merlo::kMeterPorts[static_cast<std::size_t>(aux)].kind == merlo::MeterKind::TH2817A
                           ? th2817aAnswers()
                           : at682Answers();
    }

    int base() const { return merlo::kMeterPorts[static_cast<std::size_t>(aux)].base; }

    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            poller.Timer1Timer();
    }

    // Ticks until the instrument has heard count more commands (bounded).
    void commands(int count)
    {
        const std::size_t target = port.heard.size() + static_cast<std::size_t>(count);
        for (int i = 0; i < 10000 && port.heard.size() < target; ++i)
            poller.Timer1Timer();
    }
    // One tick past the last command, so its reply is handled.
    void answered(int count)
    {
        commands(count);
        for (int i = 0; i < 100 && !poller.state().ready; ++i)
            poller.Timer1Timer();
    }

    std::string text(int offset, int n) const { return merlo::GetRegisterText(context.words, base() + offset, n); }
    uint16_t word(int address) const { return context.words.read(merlo::kMeterArea, address); }
};
