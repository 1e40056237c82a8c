/*
 * Chooses which station each request of link 1 goes to, walks the station read list, and serves
 * the protocols whose PLC talks first. In extended ID mode a flat word address is split into a
 * station and an offset there, and sendWrite, setSchemeStation and imageWordAddress must keep to
 * the same arithmetic. Station reads take turns with scheme reads through state_.stationTurn.
 * Blocks that arrive unasked land in word area 1, and RTUMaster_Send reads a master's request back
 * out of the image from there.
 */
#include "comm_server/link_pollers/com_link1.h"

#include "comm_server/link_pollers/link_codes.h"
#include "comm_server/server_core/server_context.h"
#include "outside/plc_driver/driver_codes.h"
#include "outside/plc_driver/tolvane.h"

#include <algorithm>

namespace merlo {

namespace {

constexpr int kServerWordArea = 1;
constexpr int kIdleSteps = 5;
constexpr int kAlarmModeByte = 95;
constexpr int kAlarmAddressByte = 96;
constexpr int kAlarmPerBitByte = 98;
constexpr int kAlarmCountByte = 99;

} // namespace

TComLink1::TComLink1(ServerContext &context, outside::DriverLink &driver, LinkOutputs &outputs)
    : ComLink(1, context, driver, outputs)
{
}

CleanedScheme TComLink1::cleanScheme(SchemeEntries raw, const ServerHeader &header) const
{
    Link1SchemeInput input{header.links[0].protocol, header.extended.on, std::nullopt};
    // Alarm bits join the scheme only when the mode byte is set and the per-bit byte is exactly 1;
    // otherwise input.alarm stays empty.
    if (header.byte(kAlarmModeByte) != 0 && header.byte(kAlarmPerBitByte) == 1) {
        // Low byte first: bytes 96 and 97 holding 10 and 1 give 10 + 256 = 266.
        const auto address = static_cast<uint16_t>(header.byte(kAlarmAddressByte) | (header.byte(kAlarmAddressByte + 1) << 8));
        input.alarm = AlarmBits{address, header.byte(kAlarmCountByte)};
    }
    return cleanLink1Scheme(std::move(raw), input);
}

void TComLink1::schemeApplied()
{
    // The station list starts over at its first entry, which also restarts a list that had stopped
    // at an entry of length 0.
    stationPos_ = 1;
    // A full gap counts as already waited, so the first step after a new scheme may send at once.
    extendedGap_ = kIdleSteps;
}

bool TComLink1::idleGap()
{
    if (!settings_.extended.on)
        return false;
    // With no read outstanding, five calls stay idle and the sixth goes ahead and resets the
    // counter. While a reply is awaited the counter is held at 0 and the step is let through,
    // since it has to fetch that reply.
    if (state_.ready && extendedGap_ < kIdleSteps) {
        ++extendedGap_;
        return true;
    }
    extendedGap_ = 0;
    return false;
}

void TComLink1::sendWrite(const WriteEntry &entry, int position)
{
    const ExtendedIdMode &ext = settings_.extended;
    if (entry.kind == WriteKind::Bit) {
        // Bits are not spread over the stations: in extended ID mode they go to the first one with
        // their address unsplit.
        driver_.setDeviceId(ext.on ? ext.firstStation : settings_.controls.id);
        driver_.writeBit(entry.data[0], entry.address, entry.code);
        // The second string is the repeat key. It leaves out the queue position, so the same write
        // sent from another position still counts as a repeat.
        log(QStringLiteral("ComLink1.Send Bit.Addr:%1 @Pos:%2").arg(entry.address).arg(position),
            QStringLiteral("ComLink1.Send Bit.Addr:%1").arg(entry.address));
        return;
    }
    const int count = std::min<int>(entry.count, WriteEntry::kDataWords);
    // The unit is a divisor below, so a unit of 0 falls through to the plain write. With unit 100
    // and first station 1, address 250 goes to station 3 at address 50.
    if (ext.on && ext.unit > 0) {
        const int station = entry.address / ext.unit + ext.firstStation;
        const int address = entry.address % ext.unit;
        driver_.setDeviceId(station);
        driver_.writeWords(entry.data.data(), address, count, entry.code);
        log(QStringLiteral("ComLink1.Send PLC_ID:%1 Word.Addr:%2 @Pos:%3").arg(station).arg(address).arg(position),
            QStringLiteral("ComLink1.Send PLC_ID:%1 Word.Addr:%2").arg(station).arg(address));
        return;
    }
    driver_.setDeviceId(settings_.controls.id);
    driver_.writeWords(entry.data.data(), entry.address, count, entry.code);
    log(QStringLiteral("ComLink1.Send Word.Addr:%1 @Pos:%2").arg(entry.address).arg(position),
        QStringLiteral("ComLink1.Send Word.Addr:%1").arg(entry.address));
}

// In extended ID mode a word goes to the station its address falls in, at its offset there.
int TComLink1::imageWordAddress(int station, int address) const
{
    const ExtendedIdMode &ext = settings_.extended;
    if (!ext.on || ext.unit <= 0)
        return address;
    // Undoes the split of sendWrite: station 3, address 50, with unit 100 and first station 1,
    // gives (3 - 1) * 100 + 50 = 250.
    return (station - ext.firstStation) * ext.unit + address;
}

bool TComLink1::sendStationRead()
{
    if (!state_.stationTurn)
        return false;
    // A resting station's turn passes to the next entry, at most once round the list.
    const int entries = context_.stations.with([](const StationList &list) { return std::min(list.count, StationList::kEntries); });
    // The bound ends the search when every station rests; the position has then gone once round
    // and no read goes out.
    for (int passed = 0; passed < entries; ++passed) {
        // Count and entry are taken in one access to the list, so the wrapped position fits the
        // list it indexes. Positions are 1-based: with three entries, position 4 becomes 1.
        const auto entry = context_.stations.with([this](const StationList &list) -> std::optional<StationEntry> {
            const int count = std::min(list.count, StationList::kEntries);
            if (count <= 0)
                return std::nullopt;
            if (stationPos_ > count)
                stationPos_ = 1;
            return list.entries[static_cast<std::size_t>(stationPos_ - 1)];
        });
        // An entry of length 0 ends the station reads until the next read scheme.
        if (!entry || entry->length == 0)
            return false;
        if (!rest_.mayAsk(entry->station, ticks_)) {
            ++stationPos_;
            continue;
        }
        const int length = stationReadLength(entry->length, protocol());
        driver_.setDeviceId(entry->station);
        driver_.readWords(entry->source, length, 3);
        // The PLC is asked at the entry's source, but the read is recorded under its destination,
        // so the two addresses may differ. Code 3 belongs to word area 0.
        startRead(entry->destination, length, 3);
        askedStation_ = entry->station;
        out_.showReadState(QStringLiteral("F%1").arg(stationPos_));
        ++stationPos_;
        // With an empty scheme there is nothing to alternate with, so the turn stays with the
        // stations.
        if (!scheme_.empty())
            state_.stationTurn = false;
        return true;
    }
    return false;
}

void TComLink1::setSchemeStation(const ReadSchemeEntry &entry, int &address)
{
    const ExtendedIdMode &ext = settings_.extended;
    if (!ext.on) {
        driver_.setDeviceId(settings_.controls.id);
        return;
    }
    // Only entries of kind 0 are split, and address is then replaced by the offset within the
    // station. Other kinds go to the first station and leave address as the caller set it.
    if (entry.kind == 0 && ext.unit > 0) {
        driver_.setDeviceId(entry.start / ext.unit + ext.firstStation);
        address = entry.start % ext.unit;
        return;
    }
    driver_.setDeviceId(ext.firstStation);
}

bool TComLink1::takeUnasked()
{
    // True means the protocol is a passive one, even when nothing had arrived in this step.
    switch (protocol()) {
    case kFixedBlockProtocol:
        takeFixedBlock();
        return true;
    case outside::kFreeProtocol:
    case outside::kModbusRtuMaster:
        takeFreeBlock();
        return true;
    default:
        return false;
    }
}

void TComLink1::takeFreeBlock()
{
    state_.ready = false;
    if (!retakeWordsInto(kServerWordArea, kFreeBlockAddress, kFreeBlockWords))
        return;
    out_.invertStateLamp();
    // A master's request is answered, not broadcast as a block; the clients hear only of the
    // values it writes.
    if (protocol() == outside::kModbusRtuMaster) {
        RTUMaster_Send();
        return;
    }
    // The count word says how much of the block is new; the block itself ends after 120 words.
    const int count = std::min(context_.words.read(kServerWordArea, kFreeBlockAddress) & 0xFF, kFreeBlockWords);
    // The broadcast starts at the count word itself. A count word of 0x0105 keeps its low byte, 5,
    // and sends words 20000 to 20004.
    out_.broadcastWords(kServerWordArea, count, kFreeBlockAddress);
}

void TComLink1::RTUMaster_Send()
{
    const auto word = [this](int offset) { return context_.words.read(kServerWordArea, kFreeBlockAddress + offset); };
    const int function = word(0);
    const int address = word(2);
    // The block's words are function, count, address, then data. Here 1 and 2 write words or a bit
    // and 3 to 6 read, unlike ModBus's own function codes, where 1 and 2 are reads.
    switch (function) {
    case 1:
        // The data words are those the block holds after its three header words.
        copyMasterWords(std::min<int>(word(1), kFreeBlockWords - 3), address);
        return;
    case 2:
        // An address past the image is not written, and not broadcast either.
        if (context_.bits.write(0, address, word(3) != 0 ? 1 : 0))
            out_.broadcastBits(0, word(1), address);
        return;
    case 3:
    case 4:
    case 5:
    case 6:
        break;
    default:
        return;
    }
    const int count = std::min<int>(word(1), kMasterAnswerWords);
    std::array<uint16_t, kMasterAnswerWords> answer{};
    for (int i = 0; i < count; ++i) {
        const int at = address + i;
        // Functions 3 and 4 read word areas 0 and 2, functions 5 and 6 bit areas 0 and 1. Each bit
        // fills a whole answer word: function 5, address 10, count 3 answers with bits 10, 11 and
        // 12 in three words.
        answer[static_cast<std::size_t>(i)] = function == 3 ? context_.words.read(0, at)
            : function == 4                                 ? context_.words.read(2, at)
                                                            : context_.bits.read(function == 5 ? 0 : 1, at);
    }
    // The function number travels in the address argument of this call. A request for 0 values
    // gets no answer.
    if (count > 0)
        driver_.writeWords(answer.data(), function, count, outside::kMasterAnswerCode);
}

void TComLink1::copyMasterWords(int count, int address)
{
    // The buffer holds 120 words, so count must not exceed that; the caller passes at most 117. A
    // negative count copies nothing.
    std::array<uint16_t, kFreeBlockWords> data{};
    const auto n = static_cast<std::size_t>(std::max(count, 0));
    context_.words.readBlock(kServerWordArea, kFreeBlockAddress + 3, std::span<uint16_t>(data.data(), n));
    // Clients are told only when the image took the block.
    if (context_.words.writeBlock(0, address, std::span<const uint16_t>(data.data(), n)))
        out_.broadcastWords(0, count, address);
}

} // namespace merlo
