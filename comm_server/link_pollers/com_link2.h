// Link 2's poller: the fixed-block read in place of a station list, and the station records of
// protocol 22. Its replies land in image areas 8..15.
#pragma once

#include "comm_server/link_pollers/com_link.h"

namespace merlo {

class TComLink2 : public ComLink {
public:
    TComLink2(ServerContext &context, outside::DriverLink &driver, LinkOutputs &outputs);

private:
    CleanedScheme cleanScheme(SchemeEntries raw, const ServerHeader &header) const override;
    void sendWrite(const WriteEntry &entry, int position) override;
    bool sendStationRead() override;
    void setSchemeStation(const ReadSchemeEntry &entry, int &address) override;
    bool takeUnasked() override;

    void takeStationRecord();
};

} // namespace merlo
