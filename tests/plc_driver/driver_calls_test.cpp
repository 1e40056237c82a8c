/*
 * Checks that calls made on the PLC driver's two links reach the right backend with the right
 * values. One test goes through the exported functions and the process-wide driver to the
 * simulated PLCs, writing, requesting and then taking back data. The other builds a driver of its
 * own with a factory that records what it is given. In both, the driver is initialised before a
 * link is opened.
 */
#include "outside/plc_driver/simulated_plc.h"
#include "outside/plc_driver/tolvane.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace outside;

// A backend that only notes what reached it, to see the calls arrive through the seam.
struct NotedCalls {
    std::vector<int> links;
    std::vector<LinkSettings> settings;
    std::vector<int> stations;
};

// Writes report success and takes report no data. The record is held by reference because the
// driver owns the backend, so the test's record must outlive the driver.
class NotingBackend : public PlcBackend {
public:
    explicit NotingBackend(NotedCalls &noted) : noted_(noted) {}
    void setStation(int station) override { noted_.stations.push_back(station); }
    void requestWords(int, int, uint8_t) override {}
    void requestBits(int, int, uint8_t) override {}
    bool takeWords(std::span<uint16_t>) override { return false; }
    bool takeBits(std::span<uint8_t>) override { return false; }
    bool writeWords(std::span<const uint16_t>, int, uint8_t) override { return true; }
    bool writeBit(int, int, uint8_t) override { return true; }

private:
    NotedCalls &noted_;
};

TEST(PlcDriverCalls, ExportedCallsWaitForInitThenServeBothLinks)
{
    // The process-wide library, as the server uses it: nothing works before Tolvane_Init.
    EXPECT_EQ(Com1_LinkInitialize(1, 6, 0, 0, 3, 0), 0);
    int edit1 = 0, edit2 = 0;
    Tolvane_Init(&edit1, &edit2);
    EXPECT_EQ(plcDriver().edit(1), &edit1);
    EXPECT_EQ(plcDriver().edit(2), &edit2);

    // With no reply delay, the answer to a read is ready when it is taken right after the request.
    simulatedPlc(1).setReplyDelay(std::chrono::milliseconds(0));
    simulatedPlc(2).setReplyDelay(std::chrono::milliseconds(0));
    ASSERT_EQ(Com1_LinkInitialize(1, 6, 0, 0, 3, 0), 1);
    ASSERT_EQ(Com2_LinkInitialize(12, 8, 1, 2, 2, 2), 1);
    EXPECT_EQ(simulatedPlc(2).openSettings()->protocol, 12);
    EXPECT_EQ(simulatedPlc(2).openSettings()->port, 1);

    // Both links write register 5 but with different values, 111 and 222, so a mix-up between the
    // links would show in what is read back.
    const uint16_t one = 111, two = 222;
    Com1_Write_W_register(&one, 5, 1, 16);
    Com2_Write_W_register(&two, 5, 1, 16);
    Com1_Read_W_register(5, 1, 3);
    Com2_Read_W_register(5, 1, 3);
    uint16_t got1 = 0, got2 = 0;
    ASSERT_EQ(Com1_Retake_W_data(&got1, 1), 1);
    ASSERT_EQ(Com2_Retake_W_data(&got2, 1), 1);
    EXPECT_EQ(got1, 111) << "each link has a PLC of its own";
    EXPECT_EQ(got2, 222);

    Com1_Write_B_relay(1, 3, 5);
    Com1_Read_B_relay(3, 1, 1);
    uint8_t bit = 0;
    ASSERT_EQ(Com1_Retake_B_data(&bit, 1), 1);
    EXPECT_EQ(bit, 1);
    Com1_LinkClose();
    Com2_LinkClose();
    EXPECT_FALSE(simulatedPlc(1).isOpen());
    EXPECT_FALSE(simulatedPlc(2).isOpen());
}

TEST(PlcDriverCalls, FactoryChoosesTheBackendPerLink)
{
    NotedCalls noted;
    PlcDriver driver([&](int link, const LinkSettings &settings) -> std::unique_ptr<PlcBackend> {
        noted.links.push_back(link);
        noted.settings.push_back(settings);
        return std::make_unique<NotingBackend>(noted);
    });
    driver.init(nullptr, nullptr);
    // No backend exists yet at this point. The driver has to keep the station and pass it on once
    // opening the link creates one.
    driver.link(2).setDeviceId(7);
    ASSERT_EQ(driver.link(2).linkInitialize(19, 3, 7, 1, 1, 2), 1);
    ASSERT_EQ(noted.links, std::vector<int>{2});
    const LinkSettings &s = noted.settings[0];
    EXPECT_EQ(s.protocol, 19);
    EXPECT_EQ(s.baudCode, 3);
    EXPECT_EQ(s.port, 7);
    EXPECT_EQ(s.parity, 1);
    EXPECT_EQ(s.dataBits, 1);
    EXPECT_EQ(s.stopCode, 2);
    EXPECT_EQ(noted.stations, std::vector<int>{7}) << "a station set before opening holds for the new link";

    // The link is still open from the call above. A failed new open must return 0 and also leave
    // the link closed, not fall back to the earlier backend.
    driver.setBackendFactory([](int, const LinkSettings &) { return std::unique_ptr<PlcBackend>(); });
    EXPECT_EQ(driver.link(2).linkInitialize(19, 3, 7, 1, 1, 2), 0) << "a factory that opens nothing fails the open";
    EXPECT_FALSE(driver.link(2).isOpen());
}

} // namespace
