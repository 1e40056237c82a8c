/*
 * Runs a serial port on QSerialPort with its own settings, poll timer and receive text. Setters
 * store a value, and those for the line and handshaking also apply it when the port is open; port
 * number and buffer sizes change only while it is closed. OpenPort applies what is stored and
 * starts the timer, whose ticks read arrived bytes, collect them and hand them to the callback.
 * Writes go through writeWithin, which blocks the caller until the bytes are taken or the queue
 * stalls.
 */
#include "comm_server/serial_port/zem_comm_driver.h"

#include "comm_server/serial_port/output_wait.h"
#include "platform/serial_ports.h"

#include <QElapsedTimer>

#include <algorithm>

namespace merlo {

namespace {

// The 8 bit case falls out to the last return, so a value outside the enum gives 8 data bits as
// well; the stop bit and parity mappings below work the same way.
QSerialPort::DataBits qtDataBits(TComPortDataBits bits)
{
    switch (bits) {
    case TComPortDataBits::db5BITS: return QSerialPort::Data5;
    case TComPortDataBits::db6BITS: return QSerialPort::Data6;
    case TComPortDataBits::db7BITS: return QSerialPort::Data7;
    case TComPortDataBits::db8BITS: break;
    }
    return QSerialPort::Data8;
}

QSerialPort::StopBits qtStopBits(TComPortStopBits bits)
{
    switch (bits) {
    case TComPortStopBits::sb1HALFBITS: return QSerialPort::OneAndHalfStop;
    case TComPortStopBits::sb2BITS: return QSerialPort::TwoStop;
    case TComPortStopBits::sb1BITS: break;
    }
    return QSerialPort::OneStop;
}

QSerialPort::Parity qtParity(TComPortParity parity)
{
    switch (parity) {
    case TComPortParity::ptODD: return QSerialPort::OddParity;
    case TComPortParity::ptEVEN: return QSerialPort::EvenParity;
    case TComPortParity::ptMARK: return QSerialPort::MarkParity;
    case TComPortParity::ptSPACE: return QSerialPort::SpaceParity;
    case TComPortParity::ptNONE: break;
    }
    return QSerialPort::NoParity;
}

// The driver queue seen through QSerialPort's write buffer, which is unbounded by itself: the
// room is what ComPortOutBufSize leaves of what has not gone out yet.
class PortOutput : public OutputQueue {
public:
    // The clock must run before now() is asked, since elapsed() has no defined value on a timer
    // that was never started.
    PortOutput(QSerialPort &port, int64_t size) : port_(port), size_(size) { clock_.start(); }

    // With a size of 4096 and 1000 bytes still waiting in Qt's buffer, the room is 3096.
    int64_t room() override { return size_ - port_.bytesToWrite(); }
    int64_t write(std::span<const uint8_t> bytes) override
    {
        const qint64 took = port_.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size()));
        // write() only buffers; flush() hands the system what it takes now without blocking, as no
        // event loop runs during writeWithin to do it.
        port_.flush();
        return took;
    }
    void waitForRoom(std::chrono::milliseconds most) override
    {
        // Waiting also pushes buffered bytes out, which is what makes room() grow between two
        // turns of the write loop.
        if (!port_.waitForBytesWritten(static_cast<int>(most.count())))
            port_.flush();
    }
    std::chrono::milliseconds now() override { return std::chrono::milliseconds(clock_.elapsed()); }

private:
    QSerialPort &port_;
    int64_t size_;
    QElapsedTimer clock_;
};

} // namespace

TZemCommDriver::TZemCommDriver(QObject *owner) : QObject(owner), readBuffer_(inBufSize_)
{
    pollTimer_.setInterval(pollingDelay_);
    connect(&pollTimer_, &QTimer::timeout, this, &TZemCommDriver::PollInput);
}

TZemCommDriver::~TZemCommDriver()
{
    ClosePort();
}

bool TZemCommDriver::setComPort(TComPortNumber port)
{
    if (IsOpen())
        return false;
    comPort_ = port;
    return true;
}

bool TZemCommDriver::setComPort(int index)
{
    // Checked before the cast, so that no index outside the port list becomes a TComPortNumber.
    if (index < 0 || index >= platform::kSerialPortCount)
        return false;
    return setComPort(static_cast<TComPortNumber>(index));
}

bool TZemCommDriver::setComPortInBufSize(uint16_t size)
{
    if (IsOpen())
        return false;
    inBufSize_ = size;
    // One PollInput reads at most this many bytes, so the buffer follows the size.
    readBuffer_.assign(size, 0);
    return true;
}

bool TZemCommDriver::setComPortOutBufSize(uint16_t size)
{
    if (IsOpen())
        return false;
    outBufSize_ = size;
    return true;
}

void TZemCommDriver::setComPortSpeed(TComPortBaudRate speed)
{
    speed_ = speed;
    applyIfOpen();
}

void TZemCommDriver::setComPortDataBits(TComPortDataBits bits)
{
    dataBits_ = bits;
    applyIfOpen();
}

void TZemCommDriver::setComPortStopBits(TComPortStopBits bits)
{
    stopBits_ = bits;
    applyIfOpen();
}

void TZemCommDriver::setComPortParity(TComPortParity parity)
{
    parity_ = parity;
    applyIfOpen();
}

void TZemCommDriver::setComPortHwHandshaking(TComPortHwHandshaking handshaking)
{
    hw_ = handshaking;
    applyIfOpen();
}

void TZemCommDriver::setComPortSwHandshaking(TComPortSwHandshaking handshaking)
{
    sw_ = handshaking;
    applyIfOpen();
}

// Stores the three values before applying once, so an open port passes through no mixed framing
// and is purged once, not three times.
void TZemCommDriver::setPlainFraming()
{
    parity_ = TComPortParity::ptNONE;
    dataBits_ = TComPortDataBits::db8BITS;
    stopBits_ = TComPortStopBits::sb1BITS;
    applyIfOpen();
}

void TZemCommDriver::setComPortPollingDelay(uint16_t milliseconds)
{
    pollingDelay_ = milliseconds;
    // An interval of 0 would fire on every pass of the event loop, so 1 ms is the least.
    pollTimer_.setInterval(std::max<int>(milliseconds, 1));
    if (IsOpen())
        pollTimer_.start();
}

// On an open port even one changed setting goes through the whole of ApplyPortSettings: bytes
// waiting in both directions are dropped, and a refused setting closes the port.
void TZemCommDriver::applyIfOpen()
{
    if (IsOpen())
        ApplyPortSettings();
}

bool TZemCommDriver::OpenPort()
{
    if (IsOpen())
        return true;
    const QString device = platform::serialPortDevice(static_cast<int>(comPort_));
    if (device.isEmpty())
        return false;
    port_.setPortName(device);
    if (!port_.open(QIODevice::ReadWrite))
        return false;
    // A refusal has already closed the port in ApplyPortSettings, so nothing is left to undo here.
    if (!ApplyPortSettings())
        return false;
    pollTimer_.setInterval(std::max<int>(pollingDelay_, 1));
    pollTimer_.start();
    return true;
}

// May be called on a closed port, as the destructor does when the port was closed earlier.
void TZemCommDriver::ClosePort()
{
    pollTimer_.stop();
    if (port_.isOpen())
        port_.close();
}

// Needs an open port. The steps that can refuse come first and close the port when they do, so a
// caller sees either a port with its line set or a closed one.
bool TZemCommDriver::ApplyPortSettings()
{
    if (!IsOpen())
        return false;
    // A queue of no bytes can hold nothing: it is a size the driver refuses.
    if (!applyLine() || inBufSize_ == 0 || outBufSize_ == 0) {
        ClosePort();
        return false;
    }
    applyFlowControl();
    // A pseudo-terminal or an adapter without modem lines cannot raise DTR; the port still works.
    port_.setDataTerminalReady(enableDtr_);
    // Drops bytes received under the former settings, which could be garbled at the new speed or
    // framing.
    PurgeBuffers(Purge::Both);
    // Without a limit Qt would go on buffering input for as long as nobody reads it.
    port_.setReadBufferSize(inBufSize_);
    return true;
}

bool TZemCommDriver::applyLine()
{
    return port_.setBaudRate(baudRateOf(speed_)) && port_.setDataBits(qtDataBits(dataBits_))
           && port_.setParity(qtParity(parity_)) && port_.setStopBits(qtStopBits(stopBits_));
}

void TZemCommDriver::applyFlowControl()
{
    // The port takes one kind of flow control; with both asked for, the hardware lines win.
    if (hw_ == TComPortHwHandshaking::hhRTSCTS)
        port_.setFlowControl(QSerialPort::HardwareControl);
    else if (sw_ == TComPortSwHandshaking::shXONXOFF)
        port_.setFlowControl(QSerialPort::SoftwareControl);
    else
        port_.setFlowControl(QSerialPort::NoFlowControl);
}

void TZemCommDriver::PurgeBuffers(Purge what)
{
    if (!IsOpen())
        return;
    switch (what) {
    case Purge::Input: port_.clear(QSerialPort::Input); break;
    case Purge::Output: port_.clear(QSerialPort::Output); break;
    case Purge::Both: port_.clear(QSerialPort::AllDirections); break;
    }
}

// A closed port gives -1, to tell it from a full queue, which gives 0.
int64_t TZemCommDriver::OutputRoom() const
{
    if (!IsOpen())
        return -1;
    return static_cast<int64_t>(outBufSize_) - port_.bytesToWrite();
}

// A full count means that Qt's buffer or the system took the bytes, not that they have left on the
// wire. A stall or a refusal gives the negated count taken until then.
int64_t TZemCommDriver::WriteBytes(std::span<const uint8_t> bytes)
{
    if (!IsOpen())
        return 0;
    PortOutput output(port_, outBufSize_);
    return writeWithin(output, bytes, std::chrono::milliseconds(outputTimeout_));
}

int64_t TZemCommDriver::WriteText(std::string_view text)
{
    return WriteBytes({reinterpret_cast<const uint8_t *>(text.data()), text.size()});
}

void TZemCommDriver::PollInput()
{
    if (!IsOpen() || readBuffer_.empty())
        return;
    // Reads return at once with what is there: nothing is waited for.
    if (port_.bytesAvailable() == 0)
        port_.waitForReadyRead(0);
    // Takes at most one buffer's worth; what is left over waits for the next poll.
    const qint64 count = port_.read(reinterpret_cast<char *>(readBuffer_.data()), static_cast<qint64>(readBuffer_.size()));
    if (count <= 0)
        return;
    // The span points into readBuffer_, which the next poll overwrites, so a callback that keeps
    // the bytes must copy them. They are appended first, so the callback finds them in the
    // received text too.
    const std::span<const uint8_t> bytes(readBuffer_.data(), static_cast<std::size_t>(count));
    received_.append(bytes);
    if (onReceiveData_)
        onReceiveData_(*this, bytes);
}

} // namespace merlo
