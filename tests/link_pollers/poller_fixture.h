// A link poller over its own simulated PLC, stepped tick by tick, with everything it shows recorded.
#pragma once

#include "comm_server/link_pollers/com_link1.h"
#include "comm_server/link_pollers/com_link2.h"
#include "comm_server/server_core/server_context.h"
#include "outside/plc_driver/simulated_plc.h"
#include "outside/plc_driver/tolvane.h"

#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct RecordedOutputs : merlo::LinkOutputs {
    QStringList logLines;
    QStringList readStates;          // every request shows one
    std::vector<std::string> sent;   // "W area count address" or "B ..."
    std::vector<int> failedPorts;
    int inversions = 0;
    std::optional<merlo::LampColour> lamp;

    void log(const QString &line) override { logLines << line; }
    void setStateLamp(merlo::LampColour colour) override { lamp = colour; }
    void invertStateLamp() override { ++inversions; }
    void showReadState(const QString &text) override
    {
        if (!text.isEmpty())
            readStates << text;
    }
    // Looks at the image as each block of words goes out, while it still holds what the reply brought.
    std::function<void(int area, int count, int address)> watchWords;

    void broadcastWords(int area, int count, int address) override
    {
        if (watchWords)
            watchWords(area, count, address);
        sent.push_back("W " + std::to_string(area) + " " + std::to_string(count) + " " + std::to_string(address));
    }
    void broadcastBits(int area, int count, int address) override
    {
        sent.push_back("B " + std::to_string(area) + " " + std::to_string(count) + " " + std::to_string(address));
    }
    void portOpenFailed(int port) override { failedPorts.push_back(port); }
    // "W area address count" or "B ...", with " unknown" where the write may have run.
    std::vector<std::string> givenUp;
    void writeGivenUp(bool bits, int area, int address, int count, bool outcomeUnknown) override
    {
        givenUp.push_back(std::string(bits ? "B " : "W ") + std::to_string(area) + " " + std::to_string(address) + " "
                          + std::to_string(count) + (outcomeUnknown ? " unknown" : ""));
    }
};

template <class Link>
struct PollerFixture {
    static constexpr int kNumber = std::is_same_v<Link, merlo::TComLink2> ? 2 : 1;
    static constexpr int kStation = 7;

    outside::SimulatedPlc plc;
    // Lets a test put a backend of its own around the simulated PLC's when the link opens.
    std::function<std::unique_ptr<outside::PlcBackend>(std::unique_ptr<outside::PlcBackend>)> wrapBackend;
    outside::PlcDriver driver{[this](int, const outside::LinkSettings &s) {
        outside::PlcOpening opening = plc.open(s);
        if (opening.backend && wrapBackend)
            opening.backend = wrapBackend(std::move(opening.backend));
        return opening;
    }};
    merlo::ServerContext context;
    RecordedOutputs out;
    Link link{context, driver.link(kNumber), out};

    explicit PollerFixture(int protocol = 1, int timeoutTicks = 10)
    {
        plc.setReplyDelay(std::chrono::milliseconds(0));
        header([&](merlo::ServerHeader &h) {
            h.links[kNumber - 1] = merlo::LinkControls{.protocol = protocol, .com = kNumber - 1, .id = kStation};
            h.timeoutTicks = {timeoutTicks, timeoutTicks};
        });
    }

    template <class F>
    void header(F &&change)
    {
        context.header.with([&](merlo::ServerHeader &h) { change(h); });
    }

    void scheme(const merlo::SchemeEntries &entries)
    {
        context.readSchemes.with([&](merlo::ReadSchemes &s) { (kNumber == 2 ? s.link2 : s.link1) = entries; });
        link.CommunicationsScheme();
    }

    void openAndPoll(const merlo::SchemeEntries &entries)
    {
        link.LinkInitialize();
        scheme(entries);
    }

    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            link.Timer1Timer();
    }
};
