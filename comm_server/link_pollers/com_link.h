// The request-and-reply state machine both PLC link pollers share: each tick sends at most one
// queued write and one read, or fetches the reply of the read outstanding. TComLink1 and
// TComLink2 add what only their link does.
#pragma once

#include "comm_server/link_pollers/link_outputs.h"
#include "comm_server/link_pollers/repeated_lines.h"
#include "comm_server/link_pollers/scheme_cleaning.h"
#include "comm_server/link_pollers/station_rest.h"
#include "comm_server/server_core/server_header.h"
#include "comm_server/server_core/write_queue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace outside {
class DriverLink;
}

namespace merlo {

struct ServerContext;

struct PollState {
    bool ready = true;          // the last read is finished; the next step may send
    bool stationTurn = true;    // a station (link 1) or fixed-block (link 2) read may come next
    int schemeIndex = 0;        // next read scheme entry
    int waitTicks = 0;          // ticks spent waiting for the current reply
    int readAddress = 0;        // the outstanding read
    int readCount = 0;
    uint8_t readCode = 0;
};

class ComLink {
public:
    ComLink(const ComLink &) = delete;
    ComLink &operator=(const ComLink &) = delete;
    virtual ~ComLink() = default;

    bool isOpen() const { return open_; }
    // Whether the 5 ms timer should run: from the first read scheme after opening until closing.
    bool timerEnabled() const { return timerEnabled_; }
    const PollState &state() const { return state_; }
    const SchemeEntries &scheme() const { return scheme_; }

    // Opens the link with the header's settings. A link that is open is closed first; the caller
    // lets 500 ms pass between closeLink and this when it was.
    void LinkInitialize();
    // Only the driver link closes; the lamps and the timer stay as they are for the new opening.
    void closeForReopen();
    // Closes the driver link, stops the timer and greys the lamps; the 300 ms before it are the
    // caller's.
    void ComLinkClose();
    void CommunicationsScheme();
    void Timer1Timer();
    // The next steps that would only find the outstanding read's reply not there yet, nor its
    // time-out come: where the driver knows when the reply is due, the loop need not wake for
    // them. Their count goes to passQuietTicks before the step after them.
    int quietTicks() const;
    void passQuietTicks(int ticks);
    // The driver said the outstanding read's reply is there: it is taken and the next request
    // sent without waiting for the tick. Nothing happens while no read is outstanding.
    void replyReady();
    // Where the driver says so, from its own thread; see PlcBackend::setReplyReady.
    void setReplyReady(std::function<void()> ready);

protected:
    // Link 1 or 2; the link's image areas start at 0 or 8.
    ComLink(int number, ServerContext &context, outside::DriverLink &driver, LinkOutputs &outputs);

    // Words or bits that a single reply may carry: the largest block or station read.
    static constexpr int kReplyCapacity = 256;
    static constexpr int kFixedBlockProtocol = 20;
    // Before the first header the time-out is 0 ticks: a read is given up on the next step.
    struct Settings {
        LinkControls controls;
        int timeoutTicks = 0;
        ExtendedIdMode extended;
    };

    int areaBase() const { return number_ == 2 ? 8 : 0; }
    int protocol() const { return settings_.controls.protocol; }
    std::atomic<bool> &openFlag();

    virtual CleanedScheme cleanScheme(SchemeEntries raw, const ServerHeader &header) const = 0;
    virtual void schemeApplied() {}
    virtual void sendWrite(const WriteEntry &entry, int position) = 0;
    // The station read of link 1 or the fixed-block read of link 2; true when one went out.
    virtual bool sendStationRead() = 0;
    virtual void setSchemeStation(const ReadSchemeEntry &entry, int &address) = 0;
    // Protocols whose PLC sends unasked: true when the step was theirs.
    virtual bool takeUnasked() = 0;
    // Extended ID mode: true when this step stays idle.
    virtual bool idleGap() { return false; }
    // Where in the image a word of that station's PLC address is kept: the inverse of the
    // station and address a write of it goes out with.
    virtual int imageWordAddress(int /*station*/, int address) const { return address; }

    // Into the link log, with a line that repeats the one before (by key, see RepeatedLines)
    // counted instead: a client writing one register without pause would fill the log with
    // its write lines.
    void log(const QString &line, const QString &key = {});
    void flushRepeats();
    void startRead(int address, int count, uint8_t code);
    void sendNext();
    void takeReply();
    void askAgainAfterReply();
    void followPanelEdits();
    void logDriverNotes();
    // Writes the driver gave up are read back from the PLC, so that the image and every client's
    // screen show what it holds instead of the value it never took.
    void takeGivenUpWrites();
    bool sendReadBack();
    void sendScheme();
    void fetchReply();
    // Protocol 20: the block the PLC sends unasked, into word area 1 at the fixed address.
    void takeFixedBlock();
    // A reply of count values into the image at area and address: how many were kept there,
    // or nothing when no reply came.
    std::optional<int> retakeWordsInto(int area, int address, int count);
    std::optional<int> retakeBitsInto(int area, int address, int count);
    static int clipped(int count, int address, int perArea);
    void replyMissed();
    void replyCame();
    // The outstanding read of a station that may rest: what became of it.
    void stationAnswered();
    void stationMissed();

    int number_;
    ServerContext &context_;
    outside::DriverLink &driver_;
    LinkOutputs &out_;
    Settings settings_;
    PollState state_;
    SchemeEntries scheme_;
    bool open_ = false;
    bool timerEnabled_ = false;
    bool silent_ = false;   // the last read went unanswered: the lamp is grey
    struct ReadBack {
        bool bits = false;
        int station = 0;
        int address = 0;   // in the PLC
        int count = 0;
        int imageAddress = 0;
        uint8_t code = 0;   // the read code of the written area
        int tries = 0;
    };
    // A PLC that leaves a read back unanswered is asked again on the next turns, this often in
    // all: a device that stalls for a moment (it may be the stall that lost the write's reply)
    // still has its value shown.
    static constexpr int kReadBackTries = 10;
    static constexpr std::size_t kReadBackLimit = 32;
    std::deque<ReadBack> readBacks_;
    std::optional<ReadBack> readingBack_;   // the outstanding read is this read back
    // The station of the outstanding read where a station that stays silent rests (the station
    // read list's); set after startRead.
    std::optional<int> askedStation_;
    StationRest rest_;
    long ticks_ = 0;   // poll ticks since the link was made: the clock of the stations' rests
    // A run of repeated lines is told this often while it goes on: once a second.
    static constexpr long kRepeatTicks = 200;
    RepeatedLines repeats_;
    std::array<uint16_t, kReplyCapacity> words_{};
    std::array<uint8_t, kReplyCapacity> bits_{};
};

} // namespace merlo
