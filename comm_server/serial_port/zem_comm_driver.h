// TZemCommDriver: one serial port, opened by its Windows name COM1 .. COM8, polled for input by a
// timer of its own, with a collected text buffer and a bounded wait for room to write.
#pragma once

#include "comm_server/serial_port/comm_port.h"
#include "comm_server/serial_port/received_text.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace merlo {

enum class TComPortNumber : uint8_t { pnCOM1, pnCOM2, pnCOM3, pnCOM4, pnCOM5, pnCOM6, pnCOM7, pnCOM8 };
enum class TComPortDataBits : uint8_t { db5BITS, db6BITS, db7BITS, db8BITS };
enum class TComPortStopBits : uint8_t { sb1BITS, sb1HALFBITS, sb2BITS };
enum class TComPortParity : uint8_t { ptNONE, ptODD, ptEVEN, ptMARK, ptSPACE };
enum class TComPortHwHandshaking : uint8_t { hhNONE, hhRTSCTS };
enum class TComPortSwHandshaking : uint8_t { shNONE, shXONXOFF };

enum class Purge : uint8_t { Input = 1, Output = 2, Both = 3 };

class TZemCommDriver : public QObject, public CommPort {
    Q_OBJECT
public:
    // Sender, the bytes of one read.
    using TComPortReceiveDataEvent = std::function<void(TZemCommDriver &, std::span<const uint8_t>)>;

    explicit TZemCommDriver(QObject *owner = nullptr);
    ~TZemCommDriver() override;

    TComPortNumber ComPort() const { return comPort_; }
    TComPortBaudRate ComPortSpeed() const { return speed_; }
    TComPortDataBits ComPortDataBits() const { return dataBits_; }
    TComPortStopBits ComPortStopBits() const { return stopBits_; }
    TComPortParity ComPortParity() const { return parity_; }
    TComPortHwHandshaking ComPortHwHandshaking() const { return hw_; }
    TComPortSwHandshaking ComPortSwHandshaking() const { return sw_; }
    uint16_t ComPortInBufSize() const { return inBufSize_; }
    uint16_t ComPortOutBufSize() const { return outBufSize_; }
    uint16_t ComPortPollingDelay() const { return pollingDelay_; }
    bool EnableDTROnOpen() const { return enableDtr_; }
    uint16_t OutputTimeout() const { return outputTimeout_; }

    // The port and the queue sizes change only while the port is closed; false when refused.
    bool setComPort(TComPortNumber port);
    bool setComPortInBufSize(uint16_t size);
    bool setComPortOutBufSize(uint16_t size);
    // The line settings take effect at once on an open port.
    void setComPortSpeed(TComPortBaudRate speed) override;
    void setComPortDataBits(TComPortDataBits bits);
    void setComPortStopBits(TComPortStopBits bits);
    void setComPortParity(TComPortParity parity);
    void setComPortHwHandshaking(TComPortHwHandshaking handshaking);
    void setComPortSwHandshaking(TComPortSwHandshaking handshaking);
    // A delay of 0 polls every millisecond rather than spinning.
    void setComPortPollingDelay(uint16_t milliseconds);
    void setEnableDTROnOpen(bool enable) { enableDtr_ = enable; }
    void setOutputTimeout(uint16_t milliseconds) { outputTimeout_ = milliseconds; }
    void setOnReceiveData(TComPortReceiveDataEvent handler) { onReceiveData_ = std::move(handler); }

    bool OpenPort() override;
    void ClosePort() override;
    bool IsOpen() const override { return port_.isOpen(); }
    bool ApplyPortSettings();
    void PurgeBuffers(Purge what);
    // -1 while closed.
    int64_t OutputRoom() const;
    int64_t WriteBytes(std::span<const uint8_t> bytes);
    int64_t WriteText(std::string_view text) override;
    std::string TakeReceivedText() const override { return std::string(received_.text()); }
    std::size_t ReceivedLength() const { return received_.length(); }
    void clearReceivedText() override { received_.clear(); }
    void PollInput() override;

    // CommPort: an index out of COM1 .. COM8 is refused like a change while open.
    bool setComPort(int index) override;
    void setPlainFraming() override;

private:
    void applyIfOpen();
    bool applyLine();
    void applyFlowControl();

    TComPortNumber comPort_ = TComPortNumber::pnCOM1;
    TComPortBaudRate speed_ = TComPortBaudRate::br9600;
    TComPortDataBits dataBits_ = TComPortDataBits::db8BITS;
    TComPortStopBits stopBits_ = TComPortStopBits::sb1BITS;
    TComPortParity parity_ = TComPortParity::ptNONE;
    TComPortHwHandshaking hw_ = TComPortHwHandshaking::hhNONE;
    TComPortSwHandshaking sw_ = TComPortSwHandshaking::shNONE;
    uint16_t inBufSize_ = 1024;
    uint16_t outBufSize_ = 512;
    uint16_t pollingDelay_ = 5;
    bool enableDtr_ = false;
    uint16_t outputTimeout_ = 4000;
    TComPortReceiveDataEvent onReceiveData_;

    QSerialPort port_;
    QTimer pollTimer_;
    std::vector<uint8_t> readBuffer_;
    ReceivedText received_;
};

} // namespace merlo
