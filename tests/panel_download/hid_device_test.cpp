// HidDevice's reads and writes over a pseudo-terminal standing in for a hidraw node: the test
// holds the panel's end, the device the node's.
#include "platform/hid_devices.h"
#include "tests/panel_download/pty_panel.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using panel_testing::PanelEnd;

// The device's next input report, waited for with a bound.
std::expected<std::optional<Bytes>, platform::HidError> nextReport(platform::HidDevice &device)
{
    // The bound keeps a silent device from hanging the test. When it passes, the caller gets a
    // success that holds no report, so callers check the outer and the inner value separately.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        auto report = device.readReport();
        if (!report || *report || std::chrono::steady_clock::now() > deadline)
            return report;
        // The result of poll is not needed: whether it was data, a hangup or the 50 ms running
        // out, the next readReport tells.
        pollfd p{device.descriptor(), POLLIN, 0};
        ::poll(&p, 1, 50);
    }
}

// counting(3, 5) gives 5, 6, 7; values wrap after 255.
Bytes counting(size_t count, uint8_t first)
{
    Bytes bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

} // namespace

TEST(HidDevice, ReportsBothWaysOverANode)
{
    struct Case {
        const char *name;
        bool usesReportIds;
        // Both cases end in a 65-byte report. Without report IDs the panel sends 64 bytes and the
        // read puts a 0 in front; with them the panel's own 65 bytes come back unchanged.
        Bytes arriving;   // what the panel sends
        Bytes read;       // the report as readReport gives it
    } cases[] = {
        {"a device without report IDs: the report comes with ID 0 before it", false, counting(64, 1),
         [] { Bytes b{0}; const Bytes r = counting(64, 1); b.insert(b.end(), r.begin(), r.end()); return b; }()},
        {"a device with report IDs: its own first byte is the ID", true, counting(65, 2), counting(65, 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PanelEnd panel;
        ASSERT_TRUE(panel.ok());
        platform::HidDeviceInfo info{panel.node(), QStringLiteral("VELNO_HMI_"), {64, 64, c.usesReportIds}};
        auto device = platform::HidDevice::open(info);
        ASSERT_TRUE(device.has_value()) << device.error().message.toStdString();

        // Nothing has been sent yet, so this read has to return at once; one that blocked would
        // hang here, outside nextReport's deadline.
        const auto idle = device->readReport();
        ASSERT_TRUE(idle.has_value());
        EXPECT_FALSE(idle->has_value()) << "nothing waiting is no report and no failure";

        // An output report goes out whole, report ID byte first.
        const Bytes output = counting(65, 0);
        // write gives back an optional error, so nullopt is success. The 65 bytes are the ID 0
        // followed by 1 to 64, and the panel has to receive the ID byte as well.
        EXPECT_EQ(device->write(output), std::nullopt);
        EXPECT_EQ(panel.receive(output.size()), output);

        ASSERT_TRUE(panel.send(c.arriving));
        const auto report = nextReport(*device);
        ASSERT_TRUE(report.has_value()) << report.error().message.toStdString();
        ASSERT_TRUE(report->has_value());
        EXPECT_EQ(**report, c.read);
    }
}

TEST(HidDevice, APanelThatGoesAwayIsAFailureNotSilence)
{
    PanelEnd panel;
    ASSERT_TRUE(panel.ok());
    auto device = platform::HidDevice::open({panel.node(), {}, {64, 64, false}});
    ASSERT_TRUE(device.has_value());
    panel.close();
    // If the loss showed up only as silence, nextReport would run into its deadline and return an
    // empty success, and the assertion below would fail.
    const auto report = nextReport(*device);
    ASSERT_FALSE(report.has_value()) << "a read of a node whose device is gone fails";
    EXPECT_NE(report.error().code, 0);
    EXPECT_FALSE(report.error().message.isEmpty());
    EXPECT_TRUE(device->write(Bytes(65, 0)).has_value()) << "and so does a write";
}

TEST(HidDevice, ANodeThatCannotBeOpenedSaysWhy)
{
    // No pseudo-terminal is needed, as the path does not exist. The error code is the plain errno,
    // here ENOENT.
    const auto device = platform::HidDevice::open({QStringLiteral("/nonexistent/hidraw9"), {}, {}});
    ASSERT_FALSE(device.has_value());
    EXPECT_EQ(device.error().code, ENOENT);
    EXPECT_FALSE(device.error().message.isEmpty());
}
