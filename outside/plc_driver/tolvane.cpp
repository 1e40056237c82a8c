/*
 * Carries the exported Com1_ and Com2_ calls to links 1 and 2 of one shared PlcDriver, and from
 * there to the backend each link has open. Tolvane_Init must come first, then a successful
 * LinkInitialize, which gets the backend from the factory. Reading takes two steps: a Read call
 * sends the request, and a Retake call, repeated until it returns 1, copies the reply out. On a
 * closed link the calls send nothing and return 0 or an empty result.
 */
#include "outside/plc_driver/tolvane.h"

#include "outside/plc_driver/driver_codes.h"
#include "outside/plc_driver/simulated_plc.h"

namespace outside {

namespace {

constexpr int kBaudCodeCount = 17;   // 110 .. 921600
constexpr int kPortCount = 8;

bool inRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

} // namespace

// Returns 1 with a backend open, or 0 with the reason in openNote_. A failed call leaves the link
// closed, even if it was open before.
int DriverLink::linkInitialize(int protocol, int baudCode, int port, int parity, int dataBits, int stopCode)
{
    // The old backend goes before the factory runs: a simulated one clears its PLC's open settings
    // when destroyed, which would otherwise wipe those of the new backend.
    linkClose();
    const bool valid = inRange(protocol, 0, kProtocolCount - 1) && inRange(baudCode, 0, kBaudCodeCount - 1)
        && inRange(port, 0, kPortCount - 1) && inRange(parity, 0, 2) && inRange(dataBits, 1, 3)
        && inRange(stopCode, 0, 2);
    if (!valid || !factory_) {
        openNote_ = "settings out of range";
        return 0;
    }
    PlcOpening opening = factory_(number_, LinkSettings{protocol, baudCode, port, parity, dataBits, stopCode});
    backend_ = std::move(opening.backend);
    if (!backend_) {
        openNote_ = opening.failure.empty() ? std::string("the port cannot be opened") : opening.failure;
        return 0;
    }
    openNote_ = backend_->describe() + opening.note;
    // The link remembers these three across closing, so values set while it was closed, or for an
    // earlier backend, reach the new one before its first request.
    backend_->setReplyTimeout(replyTimeout_);
    backend_->setReplyReady(replyReady_);
    backend_->setStation(station_);
    return 1;
}

void DriverLink::setReplyTimeout(std::chrono::milliseconds timeout)
{
    replyTimeout_ = timeout;
    if (backend_)
        backend_->setReplyTimeout(timeout);
}

// Both the link and the backend keep a copy, so the callback survives a reopening. An empty
// function clears it.
void DriverLink::setReplyReady(std::function<void()> ready)
{
    replyReady_ = std::move(ready);
    if (backend_)
        backend_->setReplyReady(replyReady_);
}

std::optional<std::chrono::milliseconds> DriverLink::replyDueIn() const
{
    return backend_ ? backend_->replyDueIn() : std::nullopt;
}

std::vector<std::string> DriverLink::takeNotes()
{
    return backend_ ? backend_->takeNotes() : std::vector<std::string>{};
}

std::vector<GivenUpWrite> DriverLink::takeGivenUp()
{
    return backend_ ? backend_->takeGivenUp() : std::vector<GivenUpWrite>{};
}

// Destroys the backend and any reply it still held; the station, time-out and callback stay for
// the next open.
void DriverLink::linkClose()
{
    backend_.reset();
}

void DriverLink::setDeviceId(int station)
{
    station_ = station;
    if (backend_)
        backend_->setStation(station);
}

// Nothing is reported when the link is closed or the count is not positive: no request goes out,
// and a reply outstanding from an earlier read is left alone.
void DriverLink::readWords(int address, int count, uint8_t code)
{
    if (backend_ && count > 0)
        backend_->requestWords(address, count, code);
}

void DriverLink::readBits(int address, int count, uint8_t code)
{
    if (backend_ && count > 0)
        backend_->requestBits(address, count, code);
}

// The caller must provide room for count values, since the span trusts that number. A 0 can mean
// that the reply is not there yet as well as a closed link or a bad argument, so a poller needs
// its own time limit.
int DriverLink::retakeWords(uint16_t *destination, int count)
{
    if (!backend_ || !destination || count <= 0)
        return 0;
    return backend_->takeWords(std::span<uint16_t>(destination, static_cast<std::size_t>(count))) ? 1 : 0;
}

int DriverLink::retakeBits(uint8_t *destination, int count)
{
    if (!backend_ || !destination || count <= 0)
        return 0;
    return backend_->takeBits(std::span<uint8_t>(destination, static_cast<std::size_t>(count))) ? 1 : 0;
}

// Source must hold count words for the length of the call. A 1 is the backend's word that it took
// the write.
int DriverLink::writeWords(const uint16_t *source, int address, int count, uint8_t code)
{
    if (!backend_ || !source || count <= 0)
        return 0;
    return backend_->writeWords(std::span<const uint16_t>(source, static_cast<std::size_t>(count)), address, code) ? 1 : 0;
}

int DriverLink::writeBit(int value, int address, uint8_t code)
{
    if (!backend_)
        return 0;
    return backend_->writeBit(value, address, code) ? 1 : 0;
}

PlcDriver::PlcDriver(PlcBackendFactory factory) : factory_(std::move(factory)) {}

PlcBackendFactory PlcDriver::simulatedFactory()
{
    return simulatedPlcFactory();
}

// Opens no link; it only stores the handles and lets the exported calls through. A second call
// replaces the handles and leaves open links alone.
void PlcDriver::init(WindowHandle edit1, WindowHandle edit2)
{
    edit1_ = edit1;
    edit2_ = edit2;
    initialized_ = true;
}

void PlcDriver::setBackendFactory(PlcBackendFactory factory)
{
    factory_ = std::move(factory);
}

PlcDriver &plcDriver()
{
    // Built on first use and shared by all exported calls, so both links live until the process
    // ends.
    static PlcDriver driver;
    return driver;
}

namespace {

// The exported calls do nothing (and report failure) before Tolvane_Init, which the library
// expects first.
template <typename Call>
int onLink(int number, Call call)
{
    PlcDriver &driver = plcDriver();
    // The call must return an int to match the 0 used before initialization; calls without a
    // result return a 0 that is then ignored.
    return driver.initialized() ? call(driver.link(number)) : 0;
}

} // namespace

void Tolvane_Init(WindowHandle edit1, WindowHandle edit2)
{
    plcDriver().init(edit1, edit2);
}

int Com1_LinkInitialize(int protocol, int baudCode, int port, int parity, int dataBits, int stopCode)
{
    return onLink(1, [&](DriverLink &l) { return l.linkInitialize(protocol, baudCode, port, parity, dataBits, stopCode); });
}
void Com1_LinkClose()
{
    onLink(1, [](DriverLink &l) { l.linkClose(); return 0; });
}
void Com1_SetDeviceID(int station)
{
    onLink(1, [&](DriverLink &l) { l.setDeviceId(station); return 0; });
}
void Com1_Read_W_register(int address, int count, uint8_t code)
{
    // Having no result, a read that was not sent shows only in Com1_Retake_W_data continuing to
    // return 0.
    onLink(1, [&](DriverLink &l) { l.readWords(address, count, code); return 0; });
}
void Com1_Read_B_relay(int address, int count, uint8_t code)
{
    onLink(1, [&](DriverLink &l) { l.readBits(address, count, code); return 0; });
}
int Com1_Retake_W_data(uint16_t *destination, int count)
{
    return onLink(1, [&](DriverLink &l) { return l.retakeWords(destination, count); });
}
int Com1_Retake_B_data(uint8_t *destination, int count)
{
    return onLink(1, [&](DriverLink &l) { return l.retakeBits(destination, count); });
}
int Com1_Write_W_register(const uint16_t *source, int address, int count, uint8_t code)
{
    return onLink(1, [&](DriverLink &l) { return l.writeWords(source, address, count, code); });
}
int Com1_Write_B_relay(int value, int address, uint8_t code)
{
    return onLink(1, [&](DriverLink &l) { return l.writeBit(value, address, code); });
}

// The Com2_ calls mirror the Com1_ ones on link 2, which has its own backend and station: opening
// or closing it leaves link 1 as it is.
int Com2_LinkInitialize(int protocol, int baudCode, int port, int parity, int dataBits, int stopCode)
{
    return onLink(2, [&](DriverLink &l) { return l.linkInitialize(protocol, baudCode, port, parity, dataBits, stopCode); });
}
void Com2_LinkClose()
{
    onLink(2, [](DriverLink &l) { l.linkClose(); return 0; });
}
void Com2_SetDeviceID(int station)
{
    onLink(2, [&](DriverLink &l) { l.setDeviceId(station); return 0; });
}
void Com2_Read_W_register(int address, int count, uint8_t code)
{
    onLink(2, [&](DriverLink &l) { l.readWords(address, count, code); return 0; });
}
void Com2_Read_B_relay(int address, int count, uint8_t code)
{
    onLink(2, [&](DriverLink &l) { l.readBits(address, count, code); return 0; });
}
int Com2_Retake_W_data(uint16_t *destination, int count)
{
    return onLink(2, [&](DriverLink &l) { return l.retakeWords(destination, count); });
}
// Takes only a bit reply; on a simulated PLC a pending word reply stays where it is and this
// returns 0.
int Com2_Retake_B_data(uint8_t *destination, int count)
{
    return onLink(2, [&](DriverLink &l) { return l.retakeBits(destination, count); });
}
int Com2_Write_W_register(const uint16_t *source, int address, int count, uint8_t code)
{
    return onLink(2, [&](DriverLink &l) { return l.writeWords(source, address, count, code); });
}
int Com2_Write_B_relay(int value, int address, uint8_t code)
{
    // The value goes on unchanged; reducing it to 0 or 1 is left to the backend, as the simulated
    // one does.
    return onLink(2, [&](DriverLink &l) { return l.writeBit(value, address, code); });
}

} // namespace outside
