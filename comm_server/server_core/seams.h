// What the client side hands to parts of the server that come in later: the link pollers, the
// instrument pollers and the instrument settings. Until they exist nothing answers.
#pragma once

#include <cstdint>
#include <span>

namespace merlo {

// One PLC link's poller, driven by the main window's messages in the main thread.
class LinkPoller {
public:
    virtual ~LinkPoller() = default;
    virtual void linkInitialize() = 0;        // the header asked for the link
    virtual void comLinkClose() = 0;          // the last client has gone
    virtual void communicationsScheme() = 0;  // a new read scheme is waiting
};

// The six instrument pollers.
class InstrumentPollers {
public:
    virtual ~InstrumentPollers() = default;
    virtual void openMeters() = 0;
    virtual void closeMeters() = 0;
    virtual void clearStatistics() = 0;
    // Right-clicking an instrument lamp opens or closes that instrument (0 for AUX1).
    virtual void toggle(int aux) = 0;
};

// Register writes that are instrument settings; called from the client side for every
// register write a client sends.
class MeterSettingSink {
public:
    virtual ~MeterSettingSink() = default;
    virtual void writeMeterSetting(int area, int address, std::span<const uint16_t> values, bool copy) = 0;
};

class IdleLinkPoller : public LinkPoller {
public:
    void linkInitialize() override {}
    void comLinkClose() override {}
    void communicationsScheme() override {}
};

class IdleInstrumentPollers : public InstrumentPollers {
public:
    void openMeters() override {}
    void closeMeters() override {}
    void clearStatistics() override {}
    void toggle(int) override {}
};

class IdleMeterSettings : public MeterSettingSink {
public:
    void writeMeterSetting(int, int, std::span<const uint16_t>, bool) override {}
};

} // namespace merlo
