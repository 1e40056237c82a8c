#include "comm_server/link_pollers/com_link.h"

#include "comm_server/link_pollers/link_codes.h"
#include "comm_server/server_core/server_context.h"
#include "outside/plc_driver/driver_codes.h"
#include "outside/plc_driver/tolvane.h"

#include <algorithm>
#include <utility>

namespace merlo {

namespace {

constexpr int kStopCodes[] = {0, 2};
constexpr int kServerWordArea = 1;
constexpr std::chrono::milliseconds kTickLength{5};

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
    // A line that stays silent holds a request no longer than the poller waits for its reply.
    driver_.setReplyTimeout(std::max(settings_.timeoutTicks, 1) * kTickLength);
    const bool opened = baud && c.stop >= 0 && c.stop < 2
        && driver_.linkInitialize(c.protocol, *baud, c.com, c.parity, c.data + 1, kStopCodes[c.stop]) != 0;
    const QString note = QString::fromStdString(driver_.openNote());
    if (!opened) {
        // A poll step on a closed port would only use up the write queue.
        timerEnabled_ = false;
        log(QStringLiteral("OpenPort (%1) Fail").arg(port));
        if (!note.isEmpty())
            log(QStringLiteral("Link%1: %2").arg(number_).arg(note));
        out_.portOpenFailed(port);
        return;
    }
    open_ = true;
    openFlag() = true;
    log(QStringLiteral("OpenPort (%1) Succeed").arg(port));
    log(QStringLiteral("Link%1: %2").arg(number_).arg(note));
    silent_ = false;
    driver_.setDeviceId(c.id);
    out_.setStateLamp(LampColour::Green);
    // A read sent on the link before is not answered on this one.
    readBacks_.clear();
    readingBack_.reset();
    askedStation_.reset();
    rest_.clear();
    state_.ready = true;
    state_.waitTicks = 0;
    state_.stationTurn = true;
}

void ComLink::ComLinkClose()
{
    flushRepeats();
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
        log(line);
    scheme_ = std::move(cleaned.entries);
    state_.schemeIndex = 0;
    state_.stationTurn = true;
    schemeApplied();
    timerEnabled_ = open_;
}

void ComLink::setReplyReady(std::function<void()> ready)
{
    driver_.setReplyReady(std::move(ready));
}

void ComLink::log(const QString &line, const QString &key)
{
    for (const QString &out : repeats_.add(line, key))
        out_.log(out);
}

void ComLink::flushRepeats()
{
    if (auto count = repeats_.flush())
        out_.log(*count);
}

void ComLink::Timer1Timer()
{
    ++ticks_;
    if (ticks_ % kRepeatTicks == 0)
        flushRepeats();
    logDriverNotes();
    takeGivenUpWrites();
    followPanelEdits();
    if (idleGap())
        return;
    if (state_.ready && protocol() != kFixedBlockProtocol) {
        sendNext();
        return;
    }
    if (++state_.waitTicks > settings_.timeoutTicks) {
        state_.waitTicks = 0;
        state_.ready = true;
        if (readingBack_ && ++readingBack_->tries < kReadBackTries)
            readBacks_.push_back(*readingBack_);
        readingBack_.reset();
        stationMissed();
        replyMissed();
        return;
    }
    takeReply();
}

int ComLink::quietTicks() const
{
    if (!open_ || !timerEnabled_ || state_.ready || settings_.extended.on || outside::sendsUnasked(protocol()))
        return 0;
    const auto due = driver_.replyDueIn();
    if (!due)
        return 0;
    // The step that takes the reply is the first whose time is not before it is due; none passes
    // the step that gives the read up.
    const auto first = static_cast<int>((*due + kTickLength - std::chrono::milliseconds(1)) / kTickLength);
    return std::clamp(first - 1, 0, std::max(settings_.timeoutTicks - state_.waitTicks, 0));
}

void ComLink::passQuietTicks(int ticks)
{
    ticks_ += ticks;
    state_.waitTicks += ticks;
}

void ComLink::replyReady()
{
    if (!open_ || !timerEnabled_ || state_.ready)
        return;
    takeReply();
}

void ComLink::takeReply()
{
    if (takeUnasked())
        return;
    fetchReply();
    askAgainAfterReply();
}

// A reply ends the wait: the next request goes out in the same step, not a tick later, so the
// line is as busy as the PLC lets it be.
void ComLink::askAgainAfterReply()
{
    if (!state_.ready || settings_.extended.on || protocol() == kFixedBlockProtocol)
        return;
    sendNext();
}

void ComLink::sendNext()
{
    const auto entry = context_.writeQueues.link(number_).with([](WriteQueue &q) {
        auto next = q.takeNext();
        return next ? std::optional(std::pair(*next, static_cast<int>(q.position))) : std::nullopt;
    });
    if (entry)
        sendWrite(entry->first, entry->second);
    if (!sendReadBack() && !sendStationRead())
        sendScheme();
    // With nothing to read, a PLC that sends unasked is still listened to.
    if (state_.ready && outside::sendsUnasked(protocol()))
        takeUnasked();
}

// The station number and the fixed block are read from the link panel on every poll, so that an
// edit reaches an open link without reopening it; the line settings wait for the next opening.
void ComLink::followPanelEdits()
{
    const std::size_t link = number_ == 2 ? 1 : 0;
    const LinkControls now = context_.header.with([link](const ServerHeader &h) { return h.links[link]; });
    LinkControls &c = settings_.controls;
    if (now.id != c.id) {
        c.id = now.id;
        driver_.setDeviceId(c.id);
    }
    c.fixedAddress = now.fixedAddress;
    c.fixedLength = now.fixedLength;
}

void ComLink::logDriverNotes()
{
    for (const std::string &line : driver_.takeNotes())
        log(QStringLiteral("Link%1: ").arg(number_) + QString::fromStdString(line));
}

void ComLink::takeGivenUpWrites()
{
    for (const outside::GivenUpWrite &write : driver_.takeGivenUp()) {
        const WriteKind kind = write.bits ? WriteKind::Bit : WriteKind::Word;
        const auto area = writtenArea(kind, write.code);
        const auto code = area ? readCode(write.bits ? 1 : 0, *area) : std::nullopt;
        if (!code || write.count <= 0)
            continue;
        const ReadBack back{write.bits, write.station, write.address, std::min(write.count, kReplyCapacity),
                            write.bits ? write.address : imageWordAddress(write.station, write.address), *code};
        const auto same = [&](const ReadBack &r) {
            return r.bits == back.bits && r.station == back.station && r.address == back.address && r.count == back.count;
        };
        out_.writeGivenUp(write.bits, areaBase() + *area, back.imageAddress, back.count, write.outcomeUnknown);
        if (std::ranges::any_of(readBacks_, same))
            continue;
        if (readBacks_.size() == kReadBackLimit)
            readBacks_.pop_front();
        readBacks_.push_back(back);
    }
}

bool ComLink::sendReadBack()
{
    if (readBacks_.empty())
        return false;
    const ReadBack back = readBacks_.front();
    readBacks_.pop_front();
    driver_.setDeviceId(back.station);
    if (back.bits)
        driver_.readBits(back.address, back.count, back.code);
    else
        driver_.readWords(back.address, back.count, back.code);
    // The read took its station with it; the link's own reads go on with theirs.
    driver_.setDeviceId(settings_.controls.id);
    startRead(back.imageAddress, back.count, back.code);
    readingBack_ = back;
    return true;
}

// A PLC that is asked and stays silent greys the lamp; its next reply lights it again. A PLC
// that sends unasked is silent between its blocks as a matter of course.
void ComLink::replyMissed()
{
    if (silent_ || outside::sendsUnasked(protocol()))
        return;
    silent_ = true;
    out_.setStateLamp(LampColour::Grey);
}

void ComLink::replyCame()
{
    if (silent_) {
        silent_ = false;
        out_.setStateLamp(LampColour::Green);
    }
    out_.invertStateLamp();
}

void ComLink::stationAnswered()
{
    const auto station = std::exchange(askedStation_, std::nullopt);
    if (station && rest_.answered(*station) == StationRest::Change::AnswersAgain)
        log(QStringLiteral("Link%1: station %2 answers again").arg(number_).arg(*station));
}

void ComLink::stationMissed()
{
    const auto station = std::exchange(askedStation_, std::nullopt);
    if (station && rest_.missed(*station, ticks_, settings_.timeoutTicks) == StationRest::Change::Rests)
        log(QStringLiteral("Link%1: station %2 does not answer: asked only now and then until it does, its values "
                                "not fresh")
                     .arg(number_)
                     .arg(*station));
}

void ComLink::startRead(int address, int count, uint8_t code)
{
    readingBack_.reset();
    askedStation_.reset();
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
    const auto kept = retakeWordsInto(kServerWordArea, address, length);
    if (!kept)
        return;
    out_.invertStateLamp();
    if (*kept > 0)
        out_.broadcastWords(kServerWordArea, *kept, address);
}

void ComLink::fetchReply()
{
    const int count = std::clamp(state_.readCount, 0, kReplyCapacity);
    const auto area = replyArea(state_.readCode);
    if (!area)
        return;
    const int imageArea = areaBase() + *area;
    const bool bits = isBitReadCode(state_.readCode);
    const auto kept = bits ? retakeBitsInto(imageArea, state_.readAddress, count)
                           : retakeWordsInto(imageArea, state_.readAddress, count);
    state_.ready = kept.has_value();
    if (!kept)
        return;
    readingBack_.reset();
    stationAnswered();
    replyCame();
    state_.waitTicks = 0;
    if (*kept == 0)
        return;
    if (bits)
        out_.broadcastBits(imageArea, *kept, state_.readAddress);
    else
        out_.broadcastWords(imageArea, *kept, state_.readAddress);
}

// Values of a reply that fall past the end of the image area are not kept.
int ComLink::clipped(int count, int address, int perArea)
{
    if (address < 0 || address >= perArea)
        return 0;
    return std::clamp(std::min(count, perArea - address), 0, kReplyCapacity);
}

// The driver copies what came over the image's own values, so a short reply leaves the rest of
// the block as it was. A reply is taken even where it cannot be kept, so that it does not wait
// for the next read. The PLC answered it before it had the writes still waiting in the queue
// (one leaves per step, ahead of that step's read): their registers keep the written values, or a
// write made while the read was out would be undone here and on every client's screen.
std::optional<int> ComLink::retakeWordsInto(int area, int address, int count)
{
    const auto kept = static_cast<std::size_t>(clipped(count, address, context_.words.perArea()));
    const auto block = std::span<uint16_t>(words_.data(), static_cast<std::size_t>(std::clamp(count, 0, kReplyCapacity)));
    context_.words.readBlock(area, address, block.first(kept));
    if (block.empty() || driver_.retakeWords(block.data(), static_cast<int>(block.size())) == 0)
        return std::nullopt;
    // Under the queue's lock, which a client's write holds while it queues and stores its values.
    return context_.writeQueues.link(number_).with([&](const WriteQueue &queue) {
        queue.keepWaiting(WriteKind::Word, area, address, block.first(kept));
        return context_.words.writeBlock(area, address, block.first(kept)) ? static_cast<int>(kept) : 0;
    });
}

std::optional<int> ComLink::retakeBitsInto(int area, int address, int count)
{
    const auto kept = static_cast<std::size_t>(clipped(count, address, context_.bits.perArea()));
    const auto block = std::span<uint8_t>(bits_.data(), static_cast<std::size_t>(std::clamp(count, 0, kReplyCapacity)));
    context_.bits.readBlock(area, address, block.first(kept));
    if (block.empty() || driver_.retakeBits(block.data(), static_cast<int>(block.size())) == 0)
        return std::nullopt;
    return context_.writeQueues.link(number_).with([&](const WriteQueue &queue) {
        queue.keepWaiting(WriteKind::Bit, area, address, block.first(kept));
        return context_.bits.writeBlock(area, address, block.first(kept)) ? static_cast<int>(kept) : 0;
    });
}

} // namespace merlo
