// Link 1's poller: the station read list, the extended ID mode, and the passive protocols whose
// PLC sends unasked (the free protocol, a ModBus master's requests, the fixed block).
#pragma once

#include "comm_server/link_pollers/com_link.h"

namespace merlo {

class TComLink1 : public ComLink {
public:
    TComLink1(ServerContext &context, outside::DriverLink &driver, LinkOutputs &outputs);

    int stationPos() const { return stationPos_; }
    // Answers the ModBus master request in the free-protocol receive block.
    void RTUMaster_Send();

    // The free-protocol receive block in word area 1: its count word, then at most 119 words.
    static constexpr int kFreeBlockAddress = 20000;
    static constexpr int kFreeBlockWords = 120;
    // What one answer to a ModBus master carries.
    static constexpr int kMasterAnswerWords = 52;

private:
    CleanedScheme cleanScheme(SchemeEntries raw, const ServerHeader &header) const override;
    void schemeApplied() override;
    void sendWrite(const WriteEntry &entry, int position) override;
    bool sendStationRead() override;
    void setSchemeStation(const ReadSchemeEntry &entry, int &address) override;
    bool takeUnasked() override;
    int imageWordAddress(int station, int address) const override;
    bool idleGap() override;

    void takeFreeBlock();
    void copyMasterWords(int count, int address);

    int stationPos_ = 1;
    int extendedGap_ = 5;
};

} // namespace merlo
