// Eight full-screen picture elements of a 4096 x 4096 screen bound to one word: the word counting
// through 32 pictures (each change past the kept ones decodes and stretches a picture again),
// against the word toggling two pictures that stay kept. The counters give the process's resident
// memory, its peak so far (the counting screen runs first) and what the window keeps of its pictures.
#include "tests/screen_window/fake_host.h"

#include "screen_runtime/screen_window/display.h"
#include "screen_runtime/screen_window/picture_cache.h"
#include "tests/support/process_readings.h"
#include "tests/support/project_builder/project_builder.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

namespace pb = project_builder;

constexpr uint16_t kValueWord = 11;
constexpr int kElements = 8;
constexpr int kSide = 4096;

class PictureScreen {
public:
    PictureScreen()
    {
        for (int n = 1; n <= 32; ++n) {
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(qRgb(n * 7, 255 - n * 5, n * 3));
            picture.save(folder_.filePath(QString::number(n) + ".Bmp"), "BMP");
        }
        host_.runFolder_ = folder_.path();
        host_.header_.screenModel = 15;
        host_.header_.screenSize15 = {kSide, kSide};
        pb::Screen shown{.number = 1, .title = "One;One"};
        std::vector<uint16_t> pictures;
        for (uint16_t n = 1; n <= 32; ++n)
            pictures.push_back(n);
        for (int i = 0; i < kElements; ++i)
            shown.elements.push_back(pb::PictureElement{.box = {.left = 0, .top = 0, .width = kSide, .height = kSide},
                                                        .options = 2, .address = kValueWord, .pictures = pictures});
        pb::Project project;
        project.screens = {shown};
        const auto image = pb::LoadedImage(project);
        (void)screen_model::DecodeScreen(host_.model(), image, 1, screen_model::SettingsFromHeader(image));
        panel_.resize(kSide, kSide);
        display_ = std::make_unique<orvex::TOPDisplay>(&panel_);
    }

    void show(uint16_t value)
    {
        host_.words().write(0, kValueWord, value);
        for (int slot = 0; slot < kElements; ++slot)
            display_->RenderSlot(slot);
    }

    double keptMiB() const { return static_cast<double>(display_->ShownPictures().bytes()) / (1 << 20); }

private:
    screen_window_test::FakeHost host_;
    QTemporaryDir folder_;
    QWidget panel_;
    std::unique_ptr<orvex::TOPDisplay> display_;
};

// VmHWM, the most this process has been resident so far, in KiB.
long peakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long kib = -1;
    while (status >> key && key != "VmHWM:") {
    }
    status >> kib;
    return kib;
}

void report(benchmark::State &state, const PictureScreen &screen, long residentBefore)
{
    state.counters["peak_so_far_MiB"] = static_cast<double>(peakKiB()) / 1024;
    state.counters["resident_MiB"] = static_cast<double>(testing_support::residentKiB()) / 1024;
    state.counters["grown_MiB"] = static_cast<double>(testing_support::residentKiB() - residentBefore) / 1024;
    state.counters["kept_MiB"] = screen.keptMiB();
}

// The word steps through the first `pictures` entries: 32 is more than the window keeps, so the
// changes past the kept ones decode and stretch their picture again; 2 (the reference) stay kept.
void BM_PictureChanges(benchmark::State &state, int pictures)
{
    const long before = testing_support::residentKiB();
    PictureScreen screen;
    uint16_t value = 0;
    for (auto _ : state) {
        screen.show(value);
        value = static_cast<uint16_t>((value + 1) % pictures);
    }
    report(state, screen, before);
}
BENCHMARK_CAPTURE(BM_PictureChanges, countingThrough32, 32)->Unit(benchmark::kMillisecond)->Iterations(96);
BENCHMARK_CAPTURE(BM_PictureChanges, togglingTwo, 2)->Unit(benchmark::kMillisecond)->Iterations(96);

} // namespace
