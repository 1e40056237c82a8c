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

// Each kind in black on white and in white on black: its picture must keep some pixels in sight,
// and where it draws its foreground colour, some of those too.
TEST(ElementVisibility, NoKindKeysItsOwnDrawingOutOfSight)
{
    QWidget hostPanel;
    hostPanel.resize(1024, 768);
    const std::vector<pb::Element> every = pb::OneOfEachKind();
    struct Colours {
        const char *name;
        uint32_t fore, back;
    };
    const Colours pairs[] = {{"black on white", 0x000000, 0xFFFFFF}, {"white on black", 0xFFFFFF, 0x000000}};
    for (const Colours &colours : pairs) {
        for (const pb::Element &record : every) {
            FakeHost host;
            // Something to show for the picture kinds, and values inside every sample range.
            host.placeholder_ = QImage(6, 6, QImage::Format_RGB32);
            host.placeholder_.fill(QColor(0, 128, 0));
            for (int a = 0; a < 64; ++a)
                host.words_->write(0, a, 50);
            pb::Project project;
            project.screens = {pb::Screen{.number = 1, .elements = {record}}};
            const auto image = pb::LoadedImage(project);
            ASSERT_TRUE(DecodeScreen(host.model(), image, 1, SettingsFromHeader(image)).has_value());
            int slot = 0;
            while (slot < kSlotCount && host.model().ElementTable.Kind[static_cast<size_t>(slot)] == ekNone)
                ++slot;
            if (slot == kSlotCount)
                continue;
            const auto s = static_cast<size_t>(slot);
            const int kind = host.model().ElementTable.Kind[s];
            SCOPED_TRACE(std::string(colours.name) + ", kind " + std::to_string(kind));
            ElementTable &e = host.model().ElementTable;
            e.ForeColor[s] = static_cast<int32_t>(colours.fore);
            e.BackColor[s] = static_cast<int32_t>(colours.back);
            // Records of the sample without a size of their own get one to draw in, and the
            // gauges whose sample draws nothing a range to draw.
            if (e.Width[s] < 8 || e.Height[s] < 8) {
                e.Width[s] = 40;
                e.Height[s] = 20;
            }
            switch (kind) {
            case ekScale:
                e.Address[s] = 3;                       // three major ticks
                e.Flags[s] = 0;                         // and the baseline
                break;
            case ekHand:
                e.Param1[s] = 100;                      // a range of 0..100
                e.Param3[s] = 0x0104;                   // a pen of 1 and a hub of radius 4
                e.Width[s] = e.Height[s] = 40;
                break;
            case ekFan:
                e.Param1[s] = 100;                      // 0..100 over a half circle
                e.Param3[s] = 0;
                e.Style[s] = 180;
                e.Width[s] = e.Height[s] = 40;          // the whole circle inside
                e.Param4[s] = 20;                       // a ring of some width
                break;
            default:
                break;
            }
            const auto display = std::make_unique<TOPDisplay>(&hostPanel);
            for (int pass = 0; pass < 3; ++pass)
                display->Timer1Timer();
            const orvex::TTntImage *element = display->ElementImage(slot);
            if (element == nullptr)
                continue;
            const QImage &picture = element->Picture();
            // The pointer is drawn in the element's background colour, every other kind in its
            // foreground colour.
            const uint32_t drawnIn = kind == ekHand ? colours.back : colours.fore;
            const QRgb fore = orvex::ColorOfProject(drawnIn).rgb() & RGB_MASK;
            const QRgb key = element->TransparentColor.rgb() & RGB_MASK;
            const auto keyedOut = [&](QRgb pixel) { return element->Transparent && (pixel & RGB_MASK) == key; };
            int foreground = 0;
            int foregroundShown = 0;
            int shown = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) {
                    const QRgb pixel = picture.pixel(x, y);
                    const bool out = keyedOut(pixel) || qAlpha(pixel) == 0;
                    shown += out ? 0 : 1;
                    if ((pixel & RGB_MASK) == fore && qAlpha(pixel) != 0) {
                        ++foreground;
                        foregroundShown += out ? 0 : 1;
                    }
                }
            EXPECT_GT(shown, 0) << "the whole element is see-through: " << picture.width() << "x" << picture.height()
                                << (element->Transparent ? " keyed on " : " opaque ") << std::hex << key;
            // The pointer's hub is drawn in the foreground colour over the pointer's root.
            if (kind == ekHand) {
                const QPoint centre(picture.width() / 2, picture.height() / 2);
                int hub = 0;
                int hubShown = 0;
                for (int y = centre.y() - 3; y <= centre.y() + 3; ++y)
                    for (int x = centre.x() - 3; x <= centre.x() + 3; ++x) {
                        if ((x - centre.x()) * (x - centre.x()) + (y - centre.y()) * (y - centre.y()) > 9)
                            continue;
                        ++hub;
                        hubShown += keyedOut(picture.pixel(x, y)) || qAlpha(picture.pixel(x, y)) == 0 ? 0 : 1;
                    }
                EXPECT_EQ(hubShown, hub) << "the hub is the key colour";
            }
            // The pipe elbow moves a white pipe off white itself, and the bit button a white
            // caption on its picture files: their exact white is the pictures' own key.
            if (foreground > 0 && kind != ekConduit && kind != ekBitManipulation) {
                EXPECT_GT(foregroundShown, 0) << "its foreground is the key colour";
            }
        }
    }
}

} // namespace
} // namespace screen_window_test
