// The demo project decodes whole, and its start screen shows what the demo script moves on link 1's
// simulated PLC, so that neither can drift from the other unnoticed.
#include "outside/plc_driver/driver_codes.h"
#include "outside/plc_driver/plc_motion.h"
#include "screen_model/element_kinds.h"
#include "tests/screen_model/kind_case.h"
#include "tests/support/project_builder/demo_project.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace screen_model_test {
namespace {

namespace pb = project_builder;
using screen_model::ElementTable;

// The motions the demo script exports for link 1.
std::vector<outside::RegisterMotion> demoScriptMotions()
{
    // The script is found through the source directory fixed at compile time, not the working
    // directory. An unreadable file, a missing export line and a text that does not parse all give
    // an empty list, which the caller turns into a failure.
    QFile script(QStringLiteral(ZEMLOR_SOURCE_DIR "/scripts/demo.sh"));
    if (!script.open(QIODevice::ReadOnly))
        return {};
    // Captures what stands between the quotes. Only the first match in the script is used, so a
    // second export of the same variable would go unnoticed.
    static const QRegularExpression line(QStringLiteral("export ZEMLOR_PLC1_MOTION=\"([^\"]*)\""));
    const auto match = line.match(QString::fromUtf8(script.readAll()));
    if (!match.hasMatch())
        return {};
    return outside::parseMotions(match.captured(1).toStdString()).value_or(std::vector<outside::RegisterMotion>{});
}

// Lists the slots whose Kind is not 0, in ascending order; 0 marks a free slot.
std::vector<int> usedSlots(const ElementTable &e)
{
    std::vector<int> used;
    for (int s = 0; s < screen_model::kSlotCount; ++s) {
        if (e.Kind[static_cast<size_t>(s)] != 0)
            used.push_back(s);
    }
    return used;
}

TEST(DemoProject, EveryScreenDecodesWhole)
{
    const pb::Project project = pb::DemoProject().project;
    ASSERT_FALSE(project.screens.empty());
    for (const pb::Screen &screen : project.screens) {
        SCOPED_TRACE(screen.number);
        const Decoded d = DecodeProject(project, screen.number);
        // Checked before the result is used, since the lines below read through it. A failure here
        // ends the test, so later screens are not tried.
        ASSERT_TRUE(d.result.has_value()) << d.result.error().text;
        EXPECT_FALSE(d.result->cutShort.has_value());
        EXPECT_EQ(d.result->elementsRead, static_cast<int>(screen.elements.size()));
        // elementsRead alone would not notice two elements landing in the same slot; counting the
        // occupied slots does.
        EXPECT_EQ(usedSlots(d.model->ElementTable).size(), screen.elements.size());
    }
}

// Sorts every area 0 register on the start screen into one of two groups: moved by the script and
// not open for entry, or a set point. A register that is neither fails the test, so a new one on
// the demo screen needs a motion in the script or a complete entry range.
TEST(DemoProject, StartScreenShowsTheMovingRegistersAndASetPoint)
{
    const pb::ProjectPackage package = pb::DemoProject();
    EXPECT_FALSE(outside::sendsUnasked(package.project.header.link1.protocol)) << "link 1's PLC must answer reads";
    EXPECT_EQ(package.project.header.link1.dataBits, 2) << "data bits item 2 is 8, as a Modbus RTU device takes";
    const auto motions = demoScriptMotions();
    ASSERT_FALSE(motions.empty()) << "scripts/demo.sh exports no readable ZEMLOR_PLC1_MOTION";

    const Decoded d = DecodeProject(package.project, package.project.startScreen);
    ASSERT_TRUE(d.result.has_value()) << d.result.error().text;
    const ElementTable &e = d.model->ElementTable;
    std::set<int> kinds;
    std::set<int> shownMoving;
    int setPoints = 0;
    for (const int slot : usedSlots(e)) {
        const auto s = static_cast<size_t>(slot);
        // Collected before the filter below, so that the text, date and time kinds checked at the
        // end are seen too.
        kinds.insert(e.Kind[s]);
        // Area 0 of the image is word area 0 of link 1.
        if (e.Kind[s] != screen_model::ekRegister || (e.AreaFormat[s] >> 4) != 0)
            continue;
        const bool moves = std::ranges::any_of(motions, [&](const outside::RegisterMotion &m) {
            return m.area == 0 && m.address == e.Address[s];
        });
        if (moves) {
            EXPECT_EQ(e.Opt1[s], 0) << "moving register " << e.Address[s] << " offered for entry";
            shownMoving.insert(e.Address[s]);
        } else if (e.Opt1[s] == 1 && e.Param1[s] > e.Param2[s] && (e.Param3[s] & 0xFF) > 0) {
            // A set point allows entry (Opt1 is 1), has an upper limit above its lower one, and
            // has decimals in the low byte of Param3.
            ++setPoints;
        } else {
            ADD_FAILURE() << "register " << e.Address[s] << " neither moves nor is a set point with a range and decimals";
        }
    }
    // The set counts a register shown twice once. A motion outside area 0, or an address listed
    // twice in the script, would make the counts differ and fail here.
    EXPECT_EQ(shownMoving.size(), motions.size()) << "every moving register is shown";
    EXPECT_GE(setPoints, 1);
    for (const int kind : {screen_model::ekText, screen_model::ekDate, screen_model::ekTime})
        EXPECT_TRUE(kinds.contains(kind)) << "kind " << kind;
}

} // namespace
} // namespace screen_model_test
