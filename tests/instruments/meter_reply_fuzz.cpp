// Instrument replies from the fuzzer: the first byte picks the port, the rest, split at 0xFF, are
// the payloads that follow the echo of each command the poller sends. Every handler and
// formatter sees arbitrary text; one input runs a bounded number of ticks.
#include "meter_fixture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMostReplies = 64;

// Answers every command with its echo and the next payload of the input.
class FuzzedInstrument : public ScriptedInstrument {
public:
    std::vector<std::string> payloads;

    int64_t WriteText(std::string_view text) override
    {
        if (next_ < payloads.size())
            push(std::string(text) + payloads[next_++]);
        return static_cast<int64_t>(text.size());
    }
    bool exhausted() const { return next_ >= payloads.size(); }

private:
    std::size_t next_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int aux = data[0] % 6;
    std::vector<std::string> payloads(1);
    for (std::size_t i = 1; i < size && payloads.size() <= kMostReplies; ++i) {
        if (data[i] == 0xFF)
            payloads.emplace_back();
        else
            payloads.back() += static_cast<char>(data[i]);
    }

    // One context for all inputs (it is large); the instruments' registers start from zero each time.
    static merlo::ServerContext context;
    static const std::vector<uint16_t> zeros(8000, 0);
    context.words.writeBlock(merlo::kMeterArea, 0, zeros);
    RecordedMeterOutputs out;
    merlo::MeterCommandQueues queues;
    merlo::MeterStatistics statistics{context.words, out};
    FuzzedInstrument port;
    port.payloads = payloads;
    merlo::MeterPoller poller(aux, context, port, queues, statistics, out);
    poller.LinkInitialize();
    for (std::size_t tick = 0; tick < (kMostReplies + 2) * (merlo::MeterPoller::kReplyTicks + 8); ++tick) {
        poller.Timer1Timer();
        if (port.exhausted() && poller.state().ready)
            break;
    }
    for (const std::string &payload : payloads) {
        (void)merlo::FormatSignificant(payload, 7);
        (void)merlo::FormatSmallPrefix(payload, 7);
        (void)merlo::FormatLargePrefix(payload, 6);
        statistics.AddResistanceHistogram(payload);
    }
    return 0;
}
