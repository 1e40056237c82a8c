// Screens shown one after another in one model: each looks as it does when it is the first one,
// and no element's own drawing is keyed out of sight.
#include "tests/screen_window/fake_host.h"

#include "screen_model/element_kinds.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/element_image.h"
#include "tests/support/project_builder/project_builder.h"
#include "tests/support/project_builder/samples.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace screen_window_test {
namespace {

namespace pb = project_builder;
using namespace screen_model;
using orvex::TOPDisplay;

// What the operator sees of one slot after a few passes.
struct Shown {
    int kind = 0;
    int32_t key = 0;
    std::string hint;
    bool visible = true;
    bool enabled = true;
    std::optional<QImage> picture;

    bool operator==(const Shown &) const = default;
};

// Clock texts change while the test runs; the rest of the slot is still compared.
bool showsTheClock(int kind) { return kind == ekDate || kind == ekTime; }

class ScreenSequence : public ::testing::Test {
protected:
    ScreenSequence()
    {
        hostPanel.resize(1024, 768);
        std::vector<pb::Element> every = pb::OneOfEachKind();
        // Tenants that leave set what plain lamps and sounds read: an entry, a blinking lamp.
        every.push_back(pb::RegisterElement{.head = {.width = 30, .height = 10}, .options = 0x01, .note = "entry"});
        every.push_back(pb::LampElement{.head = {.width = 10, .height = 10, .background = 0xFFFFFF}, .address = 4,
                                        .flash = 0x07});
        const std::vector<pb::Element> reversed(every.rbegin(), every.rend());
        const std::vector<pb::Element> lamps(
            every.size(), pb::LampElement{.head = {.width = 10, .height = 10, .background = 0xFFFFFF}, .address = 4});
        pb::Project project;
        project.screens = {pb::Screen{.number = 1, .elements = every}, pb::Screen{.number = 2, .elements = reversed},
                           pb::Screen{.number = 3, .elements = lamps}};
        image = pb::LoadedImage(project);
    }

    // Shows the screens in order in one host and returns what the last one shows.
    std::vector<Shown> showInTurn(std::initializer_list<int> screens)
    {
        FakeHost host;
        for (int a = 0; a < 64; ++a) {
            host.words_->write(0, a, 0xFFFF);
            host.bits_->write(0, a, 1);
        }
        std::vector<Shown> shown;
        for (int screen : screens) {
            EXPECT_TRUE(DecodeScreen(host.model(), image, screen, SettingsFromHeader(image)).has_value());
            host.screen_ = screen;
            const auto display = std::make_unique<TOPDisplay>(&hostPanel);
            for (int pass = 0; pass < 6; ++pass)
                display->Timer1Timer();
            shown.assign(kSlotCount, Shown{});
            for (int slot = 0; slot < kSlotCount; ++slot) {
                const auto s = static_cast<size_t>(slot);
                Shown &into = shown[s];
                into.kind = host.model().ElementTable.Kind[s];
                const screen_refresh::SlotControl &control = display->Controls()[s];
                into.key = control.Tag;
                into.visible = control.visible;
                into.enabled = control.enabled;
                if (showsTheClock(into.kind))
                    continue;
                into.hint = control.Hint;
                if (const orvex::TTntImage *picture = display->ElementImage(slot))
                    into.picture = picture->Picture();
            }
        }
        return shown;
    }

    std::vector<uint8_t> image;
    QWidget hostPanel;
};

TEST_F(ScreenSequence, ScreenAfterAnotherShowsWhatItShowsFirst)
{
    struct Case {
        const char *name;
        std::initializer_list<int> sequence;
        int alone;
    };
    const Case cases[] = {
        {"every kind into the slots of every other kind", {1, 2}, 2},
        {"and back again", {2, 1}, 1},
        {"plain lamps where entries and blinking lamps were", {1, 3}, 3},
        {"three screens in turn", {3, 1, 2}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Shown> after = showInTurn(c.sequence);
        const std::vector<Shown> first = showInTurn({c.alone});
        ASSERT_EQ(after.size(), first.size());
        for (size_t s = 0; s < first.size(); ++s) {
            const Shown &a = after[s];
            const Shown &f = first[s];
            EXPECT_EQ(a.kind, f.kind) << "slot " << s;
            EXPECT_EQ(a.key, f.key) << "slot " << s << ", kind " << f.kind;
            EXPECT_EQ(a.hint, f.hint) << "slot " << s << ", kind " << f.kind;
            EXPECT_EQ(a.visible, f.visible) << "slot " << s << ", kind " << f.kind;
            EXPECT_EQ(a.enabled, f.enabled) << "slot " << s << ", kind " << f.kind;
            EXPECT_TRUE(a.picture == f.picture) << "the drawing of slot " << s << ", kind " << f.kind;
        }
    }
}

} // namespace
} // namespace screen_window_test
