/*
 * Drives TZemCommDriver over a line with a simulated instrument at its other end, so opening,
 * writing and collecting replies run through a real device. A test writes a command, asks line_
 * what the instrument heard, then waits until the port's text holds the reply. The instrument
 * echoes the command, so the expected texts begin with it. The tests also fix which settings are
 * refused while the port is open and how a closed port answers.
 */
#include "comm_server/serial_port/zem_comm_driver.h"
#include "instrument_peers.h"

#include <gtest/gtest.h>

namespace {

using namespace merlo;
using instrument_peers::spinUntil;
using namespace std::chrono_literals;

class SerialPeer : public ::testing::Test {
protected:
    // Skipping or failing fatally here keeps the test body from running, so the tests can rely on
    // a started instrument. A machine that lacks what the peer needs reports a skip, not a
    // failure.
    void SetUp() override
    {
        if (const auto missing = instrument_peers::missingPeer())
            GTEST_SKIP() << missing->toStdString();
        if (const auto failed = line_.start("th2817a"))
            FAIL() << failed->toStdString();
    }

    // Collects what arrives until the text holds the expected reply.
    bool receivedWithin(TZemCommDriver &port, const std::string &expected)
    {
        // The search runs over the whole text because a reply may arrive in several reads. Taking
        // the text does not empty it, so earlier replies would match too unless clearReceivedText
        // runs first.
        return spinUntil([&] { return port.TakeReceivedText().find(expected) != std::string::npos; }, 10s);
    }

    instrument_peers::InstrumentLine line_;
};

TEST_F(SerialPeer, QueryReachesTheInstrumentAndItsReplyIsCollectedByThePollTimer)
{
    TZemCommDriver port;
    std::size_t eventBytes = 0;
    port.setOnReceiveData([&](TZemCommDriver &sender, std::span<const uint8_t> bytes) {
        EXPECT_EQ(&sender, &port);
        eventBytes += bytes.size();
    });
    ASSERT_TRUE(port.OpenPort());
    EXPECT_TRUE(port.OpenPort()) << "an open port opens again as a success";
    EXPECT_EQ(port.OutputRoom(), 512);

    EXPECT_EQ(port.WriteText("FREQ?\n"), 6);
    EXPECT_EQ(line_.heard(), "FREQ?");
    ASSERT_TRUE(receivedWithin(port, "FREQ?\n1000\n"));
    // The bytes handed to the event and the collected length must agree: data is reported and
    // kept, not one or the other.
    EXPECT_EQ(eventBytes, port.ReceivedLength());

    port.clearReceivedText();
    EXPECT_EQ(port.WriteText("DISP:PAGE MEAS\n"), 15);
    EXPECT_EQ(line_.heard(), "DISP:PAGE MEAS");
    EXPECT_TRUE(receivedWithin(port, "DISP:PAGE MEAS\n"));
    EXPECT_EQ(port.TakeReceivedText(), "DISP:PAGE MEAS\n") << "the text taken before was cleared";
}

TEST_F(SerialPeer, SizesAndPortStayWhileOpenAndLineSettingsApplyAtOnce)
{
    TZemCommDriver port;
    port.setComPortPollingDelay(50);
    ASSERT_TRUE(port.OpenPort());
    // Buffer sizes and the port number are fixed while the port is open: the setter returns false
    // and the old value stays. The same call succeeds further down, after ClosePort.
    EXPECT_FALSE(port.setComPortInBufSize(16));
    EXPECT_EQ(port.ComPortInBufSize(), 1024);
    EXPECT_FALSE(port.setComPortOutBufSize(16));
    EXPECT_FALSE(port.setComPort(TComPortNumber::pnCOM2));
    EXPECT_EQ(port.ComPort(), TComPortNumber::pnCOM1);

    port.setComPortSpeed(TComPortBaudRate::br115200);
    port.setComPortPollingDelay(5);
    ASSERT_TRUE(port.IsOpen()) << "a speed the line takes keeps the port open";
    EXPECT_EQ(port.WriteText("APER?\n"), 6);
    EXPECT_EQ(line_.heard(), "APER?");
    EXPECT_TRUE(receivedWithin(port, "APER?\nMED, 1\n"));

    // A pseudo-terminal keeps 8 data bits without parity: a setting the line refuses closes it.
    port.setComPortParity(TComPortParity::ptEVEN);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.OpenPort()) << "the refused setting is still asked for";
    // The refused parity stays set after the port has closed itself, so the framing must be reset
    // before opening can succeed.
    port.setPlainFraming();
    ASSERT_TRUE(port.OpenPort());

    port.ClosePort();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.OutputRoom(), -1);
    EXPECT_EQ(port.WriteText("FREQ?\n"), 0) << "a closed port writes nothing";
    EXPECT_TRUE(port.setComPortInBufSize(16));
    ASSERT_TRUE(port.OpenPort()) << "the port opens again after closing";
    EXPECT_EQ(port.WriteText("FREQ?\n"), 6);
    EXPECT_EQ(line_.heard(), "FREQ?");
    EXPECT_TRUE(receivedWithin(port, "FREQ?\n1000\n")) << "a small read buffer collects in pieces";
}

TEST_F(SerialPeer, APortWithoutDeviceDoesNotOpen)
{
    TZemCommDriver port;
    ASSERT_TRUE(port.setComPort(TComPortNumber::pnCOM2));
    EXPECT_FALSE(port.OpenPort());
    EXPECT_FALSE(port.IsOpen());
    // The number counts from zero, so 8 would be COM9.
    EXPECT_FALSE(port.setComPort(8)) << "there is no COM9";
    // Polling a port that never opened must do nothing, since a timer may still call it.
    port.PollInput();
    EXPECT_EQ(port.ReceivedLength(), 0u);
}

} // namespace
