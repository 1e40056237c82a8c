/*
 * Sends link 2's writes and its one configured block read, and files the station records its PLC
 * sends unasked. The block read alternates with the scheme reads through state_.stationTurn. No
 * request here sets a station, unlike on link 1.
 */
#include "comm_server/link_pollers/com_link2.h"

#include "comm_server/link_pollers/link_codes.h"
#include "comm_server/server_core/server_context.h"
#include "outside/plc_driver/driver_codes.h"
#include "outside/plc_driver/tolvane.h"

#include <algorithm>

namespace merlo {

namespace {

constexpr int kServerWordArea = 1;
constexpr int kRecordWords = 8;        // the station, then seven data words
constexpr int kRecordStations = 300;   // stations beyond wrap onto the first 300 record slots
// Slots lie ten words apart and a record fills the first seven, so station 299 ends at word 2996.
constexpr int kRecordSlot = 10;

} // namespace

TComLink2::TComLink2(ServerContext &context, outside::DriverLink &driver, LinkOutputs &outputs)
    : ComLink(2, context, driver, outputs)
{
}

CleanedScheme TComLink2::cleanScheme(SchemeEntries raw, const ServerHeader &header) const
{
    return cleanLink2Scheme(std::move(raw), header.links[1].protocol);
}

// Link 2's station is the one it opened with.
void TComLink2::sendWrite(const WriteEntry &entry, int position)
{
    if (entry.kind == WriteKind::Bit) {
        driver_.writeBit(entry.data[0], entry.address, entry.code);
        log(QStringLiteral("ComLink2.Send Bit.Addr:%1 @Pos:%2").arg(entry.address).arg(position),
            QStringLiteral("ComLink2.Send Bit.Addr:%1").arg(entry.address));
        return;
    }
    driver_.writeWords(entry.data.data(), entry.address, std::min<int>(entry.count, WriteEntry::kDataWords), entry.code);
    log(QStringLiteral("ComLink2.Send Word.Addr:%1 @Pos:%2").arg(entry.address).arg(position),
        QStringLiteral("ComLink2.Send Word.Addr:%1").arg(entry.address));
}

bool TComLink2::sendStationRead()
{
    const int fixedLength = settings_.controls.fixedLength;
    // A fixed length of 0 switches the block read off.
    if (fixedLength == 0 || !state_.stationTurn)
        return false;
    const int length = stationReadLength(fixedLength, protocol());
    const int address = settings_.controls.fixedAddress;
    driver_.readWords(address, length, 3);
    // The block is recorded under the same address it is read from.
    startRead(address, length, 3);
    out_.showReadState(QStringLiteral("F"));
    // Without scheme entries the turn is kept, so the block read can go out again next time.
    if (!scheme_.empty())
        state_.stationTurn = false;
    return true;
}

// Leaves address untouched, so a scheme entry is read at its own start.
void TComLink2::setSchemeStation(const ReadSchemeEntry &, int &) {}

bool TComLink2::takeUnasked()
{
    switch (protocol()) {
    case kFixedBlockProtocol:
        takeFixedBlock();
        return true;
    case outside::kStationRecordProtocol:
        takeStationRecord();
        return true;
    default:
        return false;
    }
}

void TComLink2::takeStationRecord()
{
    state_.ready = false;
    // Cleared first, so that a record shorter than eight words leaves zeros and not values of an
    // earlier reply.
    words_.fill(0);
    if (driver_.retakeWords(words_.data(), kRecordWords) == 0)
        return;
    // Station 305 shares the slot of station 5: 305 % 300 = 5, so its data starts at word 50. The
    // station number itself is not stored.
    const int address = (words_[0] % kRecordStations) * kRecordSlot;
    context_.words.writeBlock(kServerWordArea, address, std::span<const uint16_t>(words_.data() + 1, kRecordWords - 1));
    out_.invertStateLamp();
    out_.broadcastWords(kServerWordArea, kRecordWords - 1, address);
}

} // namespace merlo
