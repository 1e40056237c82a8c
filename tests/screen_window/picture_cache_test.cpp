// The pictures of the picture elements kept under a byte budget: least recently used dropped
// first, one entry per picture and size whatever the number of elements showing it, one entry for
// every picture that cannot be loaded, and one event when a screen's pictures cannot all be kept.
#include "tests/screen_window/fake_host.h"

#include "screen_model/element_kinds.h"
#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/element_image.h"
#include "screen_runtime/screen_window/picture_cache.h"
#include "tests/support/project_builder/demo_project.h"
#include "tests/support/project_builder/project_builder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

namespace {

namespace pb = project_builder;
using namespace screen_model;
using orvex::PictureCache;
using orvex::ShownPictureKey;
using orvex::TOPDisplay;
using screen_window_test::FakeHost;

QImage filled(int side, QRgb colour)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

ShownPictureKey key(int source, int side = 10) { return {source, QSize(side, side), false}; }

TEST(PictureCache, DropsTheLeastRecentlyUsedToStayWithinItsBudget)
{
    const qint64 oneEntry = filled(10, 0).sizeInBytes();
    PictureCache cache(3 * oneEntry);
    EXPECT_EQ(cache.keep(key(1), filled(10, 1)), PictureCache::Kept::Kept);
    EXPECT_EQ(cache.keep(key(2), filled(10, 2)), PictureCache::Kept::Kept);
    EXPECT_EQ(cache.keep(key(3), filled(10, 3)), PictureCache::Kept::Kept);
    ASSERT_TRUE(cache.find(key(1)).has_value()) << "1 is now the most recently used";
    EXPECT_EQ(cache.keep(key(4), filled(10, 4)), PictureCache::Kept::OthersDropped);
    EXPECT_FALSE(cache.find(key(2)).has_value()) << "2 was used least recently";
    for (int kept : {1, 3, 4}) {
        const auto found = cache.find(key(kept));
        ASSERT_TRUE(found.has_value()) << kept;
        EXPECT_EQ(found->pixel(0, 0), static_cast<QRgb>(kept)) << kept;
    }
    EXPECT_EQ(cache.bytes(), 3 * oneEntry);

    // One entry the size of two drops two; the same key kept again replaces, never counts twice.
    EXPECT_EQ(cache.keep(key(5, 14), filled(14, 5)), PictureCache::Kept::OthersDropped);
    EXPECT_LE(cache.bytes(), 3 * oneEntry);
    EXPECT_EQ(cache.count(), 2u);
    const qint64 before = cache.bytes();
    EXPECT_EQ(cache.keep(key(5, 14), filled(14, 6)), PictureCache::Kept::Kept);
    EXPECT_EQ(cache.bytes(), before);
    EXPECT_EQ(cache.find(key(5, 14))->pixel(0, 0), 6u);
    EXPECT_FALSE(cache.find(key(5, 10)).has_value()) << "another size is another entry";
}

TEST(PictureCache, APictureLargerThanTheBudgetIsShownNotKeptAndDropsNothing)
{
    PictureCache cache(filled(10, 0).sizeInBytes());
    ASSERT_EQ(cache.keep(key(1), filled(10, 1)), PictureCache::Kept::Kept);
    EXPECT_EQ(cache.keep(key(2, 11), filled(11, 2)), PictureCache::Kept::TooLarge);
    EXPECT_TRUE(cache.find(key(1)).has_value());
    EXPECT_FALSE(cache.find(key(2, 11)).has_value());
    EXPECT_EQ(cache.count(), 1u);
}

// A screen of picture elements bound to one word, all stretched over their place, and picture
// files 1..count of distinct colours.
class PictureScreen {
public:
    PictureScreen(int elements, QSize place, std::vector<uint16_t> pictures, int files, QSize screen = {640, 480})
    {
        EXPECT_TRUE(folder.isValid());
        for (int n = 1; n <= files; ++n)
            EXPECT_TRUE(filled(8, colour(n)).save(folder.filePath(QString::number(n) + ".Bmp"), "BMP"));
        host.runFolder_ = folder.path();
        host.header_.screenModel = 15;
        host.header_.screenSize15 = {screen.width(), screen.height()};
        pb::Screen shown{.number = 1, .title = "One;One"};
        for (int i = 0; i < elements; ++i)
            shown.elements.push_back(pb::PictureElement{
                .box = {.left = 0, .top = 0, .width = static_cast<uint16_t>(place.width()),
                        .height = static_cast<uint16_t>(place.height())},
                .options = 2, .address = kValueWord, .pictures = pictures});
        pb::Project project;
        project.screens = {shown};
        const auto image = pb::LoadedImage(project);
        EXPECT_TRUE(DecodeScreen(host.model(), image, 1, SettingsFromHeader(image)).has_value());
        hostPanel.resize(screen);
        display = std::make_unique<TOPDisplay>(&hostPanel);
        count = elements;
    }

    static QRgb colour(int n) { return qRgb(n * 7 % 256, 255 - n * 5 % 256, n * 3 % 256); }

    void show(uint16_t value)
    {
        host.words().write(0, kValueWord, value);
        for (int slot = 0; slot < count; ++slot)
            display->RenderSlot(slot);
    }

    // What the window holds in pictures: the kept ones and every distinct one its elements show
    // (those shown from what is kept counted twice, on the safe side).
    qint64 heldBytes() const
    {
        std::set<qint64> seen;
        qint64 bytes = display->ShownPictures().bytes();
        for (int slot = 0; slot < count; ++slot) {
            const QImage &p = display->ElementImage(slot)->Picture();
            if (seen.insert(p.cacheKey()).second)
                bytes += p.sizeInBytes();
        }
        return bytes;
    }

    int eventsSaying(const QString &words) const
    {
        int n = 0;
        for (const QString &e : host.events_)
            n += e.contains(words) ? 1 : 0;
        return n;
    }

    static constexpr uint16_t kValueWord = 11;
    FakeHost host;
    QTemporaryDir folder;
    QWidget hostPanel;
    std::unique_ptr<TOPDisplay> display;
    int count = 0;
};

// Eight full-screen elements of a 4096 x 4096 screen counting through 32 pictures took 6 GB: each
// element kept each picture at 64 MiB.
TEST(PictureElements, ACountingScreenOfFullScreenPicturesStaysUnder500MB)
{
    std::vector<uint16_t> all;
    for (uint16_t n = 1; n <= 32; ++n)
        all.push_back(n);
    PictureScreen screen(8, {4096, 4096}, all, 32, {4096, 4096});
    ASSERT_EQ(screen.host.model().ElementTable.Kind[7], ekBmp);
    constexpr qint64 kBound = qint64{500} * 1000 * 1000;
    for (uint16_t value : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                           26, 27, 28, 29, 30, 31, 0}) {
        screen.show(value);
        ASSERT_LT(screen.heldBytes(), kBound) << "at value " << value;
        for (int slot = 0; slot < 8; ++slot)
            ASSERT_EQ(screen.display->ElementImage(slot)->Picture().pixel(2000, 2000), PictureScreen::colour(value + 1))
                << "value " << value << " on element " << slot;
    }
    EXPECT_LE(screen.display->ShownPictures().bytes(), orvex::kPictureCacheBytes);
    EXPECT_EQ(screen.eventsSaying("than can be kept"), 1) << "told once, not at every change";
}

// Sixteen elements toggling two pictures kept 32 copies; two pictures that cannot be loaded kept
// a placeholder each, per element.
TEST(PictureElements, ElementsShowingOnePictureShareItAndMissingPicturesShareThePlaceholder)
{
    PictureScreen screen(16, {300, 200}, {1, 2, 40, 41}, 2);
    screen.host.placeholder_ = filled(20, qRgb(255, 255, 0));
    for (int round = 0; round < 3; ++round)
        for (uint16_t value : {0, 1})
            screen.show(value);
    EXPECT_EQ(screen.display->ShownPictures().count(), 2u) << "one entry per picture, not per element";
    std::set<qint64> shown;
    for (int slot = 0; slot < 16; ++slot)
        shown.insert(screen.display->ElementImage(slot)->Picture().cacheKey());
    EXPECT_EQ(shown.size(), 1u) << "the sixteen elements show one image";

    for (uint16_t value : {2, 3, 2, 3})
        screen.show(value);
    EXPECT_EQ(screen.display->ShownPictures().count(), 3u) << "both missing pictures show one placeholder";
    EXPECT_EQ(screen.display->ElementImage(15)->Picture().pixel(150, 100), qRgb(255, 255, 0));
    screen.show(0);
    EXPECT_EQ(screen.display->ElementImage(15)->Picture().pixel(150, 100), PictureScreen::colour(1));
    EXPECT_EQ(screen.eventsSaying("than can be kept"), 0);
}

} // namespace
