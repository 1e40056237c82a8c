// Stand-in for Tolvane.dll, the PLC-driver library: the calls the server's link pollers make, for
// link 1 (Com1_) and link 2 (Com2_), over a backend that a factory opens per link.
#pragma once

#include "outside/plc_driver/plc_backend.h"

#include <chrono>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace outside {

// The hidden edit controls whose handles the server hands over at start.
using WindowHandle = void *;

// One PLC link of the library.
class DriverLink {
public:
    DriverLink(int number, const PlcBackendFactory &factory) : number_(number), factory_(factory) {}
    DriverLink(const DriverLink &) = delete;
    DriverLink &operator=(const DriverLink &) = delete;

    // Non-zero when the link is open. Arguments out of range open nothing.
    int linkInitialize(int protocol, int baudCode, int port, int parity, int dataBits, int stopCode);
    void linkClose();
    bool isOpen() const { return backend_ != nullptr; }
    void setDeviceId(int station);
    // Kept across openings; the poller sets it from the header before it opens the link.
    void setReplyTimeout(std::chrono::milliseconds timeout);
    // Kept across openings like the time-out; see PlcBackend::setReplyReady.
    void setReplyReady(std::function<void()> ready);
    // See PlcBackend::replyDueIn; nothing while the link is closed.
    std::optional<std::chrono::milliseconds> replyDueIn() const;
    // See PlcBackend::takeNotes; nothing while the link is closed.
    std::vector<std::string> takeNotes();
    // See PlcBackend::takeGivenUp; nothing while the link is closed.
    std::vector<GivenUpWrite> takeGivenUp();
    // After linkInitialize: what answers the link, or why it could not be opened.
    const std::string &openNote() const { return openNote_; }
    void readWords(int address, int count, uint8_t code);
    void readBits(int address, int count, uint8_t code);
    // destination holds count values; non-zero when a reply or unasked data was copied to it.
    int retakeWords(uint16_t *destination, int count);
    int retakeBits(uint8_t *destination, int count);
    int writeWords(const uint16_t *source, int address, int count, uint8_t code);
    int writeBit(int value, int address, uint8_t code);

private:
    int number_;
    const PlcBackendFactory &factory_;
    std::unique_ptr<PlcBackend> backend_;
    int station_ = 0;
    std::chrono::milliseconds replyTimeout_{500};
    std::function<void()> replyReady_;
    std::string openNote_;
};

// The library's process-wide state: initialised once, then two links.
class PlcDriver {
public:
    explicit PlcDriver(PlcBackendFactory factory = simulatedFactory());
    PlcDriver(const PlcDriver &) = delete;
    PlcDriver &operator=(const PlcDriver &) = delete;

    void init(WindowHandle edit1, WindowHandle edit2);
    bool initialized() const { return initialized_; }
    // Which backend answers a link; takes effect at the next linkInitialize.
    void setBackendFactory(PlcBackendFactory factory);
    // Link 1 or 2; every call on it does nothing until init has run.
    DriverLink &link(int number) { return number == 2 ? link2_ : link1_; }
    // The handles init was given; the stand-in keeps them and draws nothing into them.
    WindowHandle edit(int number) const { return number == 2 ? edit2_ : edit1_; }

private:
    static PlcBackendFactory simulatedFactory();

    PlcBackendFactory factory_;
    bool initialized_ = false;
    WindowHandle edit1_ = nullptr;
    WindowHandle edit2_ = nullptr;
    DriverLink link1_{1, factory_};
    DriverLink link2_{2, factory_};
};

// The one instance behind the library's exported calls.
PlcDriver &plcDriver();

void Tolvane_Init(WindowHandle edit1, WindowHandle edit2);

int Com1_LinkInitialize(int protocol, int baudCode, int port, int parity, int dataBits, int stopCode);
void Com1_LinkClose();
void Com1_SetDeviceID(int station);
void Com1_Read_W_register(int address, int count, uint8_t code);
void Com1_Read_B_relay(int address, int count, uint8_t code);
int Com1_Retake_W_data(uint16_t *destination, int count);
int Com1_Retake_B_data(uint8_t *destination, int count);
int Com1_Write_W_register(const uint16_t *source, int address, int count, uint8_t code);
int Com1_Write_B_relay(int value, int address, uint8_t code);

int Com2_LinkInitialize(int protocol, int baudCode, int port, int parity, int dataBits, int stopCode);
void Com2_LinkClose();
void Com2_SetDeviceID(int station);
void Com2_Read_W_register(int address, int count, uint8_t code);
void Com2_Read_B_relay(int address, int count, uint8_t code);
int Com2_Retake_W_data(uint16_t *destination, int count);
int Com2_Retake_B_data(uint8_t *destination, int count);
int Com2_Write_W_register(const uint16_t *source, int address, int count, uint8_t code);
int Com2_Write_B_relay(int value, int address, uint8_t code);

} // namespace outside
