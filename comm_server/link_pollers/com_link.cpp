#include "comm_server/link_pollers/com_link.h"

#include "comm_server/link_pollers/link_codes.h"
#include "comm_server/server_core/server_context.h"
#include "outside/plc_driver/tolvane.h"

#include <algorithm>

namespace merlo {

namespace {

constexpr int kStopCodes[] = {0, 2};
constexpr int kServerWordArea = 1;

} // namespace

ComLink::ComLink(int number, ServerContext &context, outside::DriverLink &driver, LinkOutputs &outputs)
    : number_(number), context_(context), driver_(driver), out_(outputs)
{
}

std::atomic<bool> &ComLink::openFlag()
{
    return number_ == 2 ? context_.link2Open : context_.link1Open;
}

void ComLink::closeForReopen()
{
    open_ = false;
    openFlag() = false;
    driver_.linkClose();
}

void ComLink::LinkInitialize()
{
    if (open_)
        closeForReopen();
    const ServerHeader header = context_.header.copy();
    const std::size_t link = number_ == 2 ? 1 : 0;
    settings_ = Settings{header.links[link], header.timeoutTicks[link], number_ == 2 ? ExtendedIdMode{} : header.extended};
    const LinkControls &c = settings_.controls;
    const int port = c.com + 1;
    const auto baud = baudCode(c.baud);
    const bool opened = baud && c.stop >= 0 && c.stop < 2
        && driver_.linkInitialize(c.protocol, *baud, c.com, c.parity, c.data + 1, kStopCodes[c.stop]) != 0;
    if (!opened) {
        // A poll step on a closed port would only use up the write queue.
        timerEnabled_ = false;
        out_.log(QStringLiteral("OpenPort (%1) Fail").arg(port));
        out_.portOpenFailed(port);
        return;
    }
    open_ = true;
    openFlag() = true;
    out_.log(QStringLiteral("OpenPort (%1) Succeed").arg(port));
    driver_.setDeviceId(c.id);
    out_.setStateLamp(LampColour::Green);
    // A read sent on the link before is not answered on this one.
    state_.ready = true;
    state_.waitTicks = 0;
    state_.stationTurn = true;
}

void ComLink::ComLinkClose()
{
    open_ = false;
    openFlag() = false;
    timerEnabled_ = false;
    driver_.linkClose();
    out_.setStateLamp(LampColour::Grey);
    out_.showReadState(QString());
}

void ComLink::CommunicationsScheme()
{
    const ServerHeader header = context_.header.copy();
    const SchemeEntries raw = context_.readSchemes.with(
        [this](const ReadSchemes &s) { return number_ == 2 ? s.link2 : s.link1; });
    CleanedScheme cleaned = cleanScheme(raw, header);
    for (const QString &line : cleaned.log)
        out_.log(line);
    scheme_ = std::move(cleaned.entries);
    state_.schemeIndex = 0;
    state_.stationTurn = true;
    schemeApplied();
    timerEnabled_ = open_;
}

void ComLink::Timer1Timer()
{
    if (idleGap())
        return;
    if (state_.ready && protocol() != kFixedBlockProtocol) {
        const auto entry = context_.writeQueues.link(number_).with([](WriteQueue &q) {
            auto next = q.takeNext();
            return next ? std::optional(std::pair(*next, static_cast<int>(q.position))) : std::nullopt;
        });
        if (entry)
            sendWrite(entry->first, entry->second);
        if (!sendStationRead())
            sendScheme();
        return;
    }
    if (++state_.waitTicks > settings_.timeoutTicks) {
        state_.waitTicks = 0;
        state_.ready = true;
        return;
    }
    if (!takeUnasked())
        fetchReply();
}

void ComLink::startRead(int address, int count, uint8_t code)
{
    state_.readAddress = address;
    state_.readCount = count;
    state_.readCode = code;
    state_.ready = false;
    state_.waitTicks = 0;
}

void ComLink::sendScheme()
{
    if (scheme_.empty())
        return;
    if (state_.schemeIndex >= static_cast<int>(scheme_.size()))
        state_.schemeIndex = 0;
    const ReadSchemeEntry &e = scheme_[static_cast<std::size_t>(state_.schemeIndex)];
    // Cleaning left only entries that have a read code.
    const uint8_t code = readCode(e.kind, e.area).value_or(0);
    int address = e.start;
    setSchemeStation(e, address);
    if (e.kind == 0)
        driver_.readWords(address, e.length, code);
    else
        driver_.readBits(e.start, e.length, code);
    out_.showReadState(QString::number(state_.schemeIndex));
    ++state_.schemeIndex;
    startRead(e.start, e.length, code);
    state_.stationTurn = true;
}

void ComLink::takeFixedBlock()
{
    state_.ready = false;
    const int length = std::clamp(settings_.controls.fixedLength, 0, kReplyCapacity);
    const int address = settings_.controls.fixedAddress;
    if (!retakeWordsInto(kServerWordArea, address, length))
        return;
    out_.invertStateLamp();
    out_.broadcastWords(kServerWordArea, length, address);
}

void ComLink::fetchReply()
{
    const int count = std::clamp(state_.readCount, 0, kReplyCapacity);
    const auto area = replyArea(state_.readCode);
    if (!area)
        return;
    const int imageArea = areaBase() + *area;
    const bool bits = isBitReadCode(state_.readCode);
    const bool came = bits ? retakeBitsInto(imageArea, state_.readAddress, count)
                           : retakeWordsInto(imageArea, state_.readAddress, count);
    state_.ready = came;
    if (!came)
        return;
    out_.invertStateLamp();
    state_.waitTicks = 0;
    if (bits)
        out_.broadcastBits(imageArea, count, state_.readAddress);
    else
        out_.broadcastWords(imageArea, count, state_.readAddress);
}

// The driver copies what came over the image's own values, so a short reply leaves the rest of
// the block as it was.
bool ComLink::retakeWordsInto(int area, int address, int count)
{
    const auto block = std::span<uint16_t>(words_.data(), static_cast<std::size_t>(std::clamp(count, 0, kReplyCapacity)));
    context_.words.readBlock(area, address, block);
    if (block.empty() || driver_.retakeWords(block.data(), static_cast<int>(block.size())) == 0)
        return false;
    context_.words.writeBlock(area, address, block);
    return true;
}

bool ComLink::retakeBitsInto(int area, int address, int count)
{
    const auto block = std::span<uint8_t>(bits_.data(), static_cast<std::size_t>(std::clamp(count, 0, kReplyCapacity)));
    context_.bits.readBlock(area, address, block);
    if (block.empty() || driver_.retakeBits(block.data(), static_cast<int>(block.size())) == 0)
        return false;
    context_.bits.writeBlock(area, address, block);
    return true;
}

} // namespace merlo
