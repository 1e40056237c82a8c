// A refresh pass over a hand-filled element table, with a sink that records what the pass asked
// of the controls.
#pragma once

#include "screen_model/element_kinds.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/refresh/refresh_pass.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace refresh_test {

using screen_model::ElementFields;

struct RecordingSink final : screen_refresh::RefreshSink {
    std::vector<int> rendered;
    std::vector<std::pair<int, bool>> shown;
    std::vector<std::pair<int, bool>> enabled;
    std::vector<std::pair<int, bool>> gifs;
    std::vector<int> sounds;
    std::vector<std::pair<int, std::string>> codes;
    std::string date = "2024/1/2";
    std::string time = "10:11:12";
    int64_t second = 1704190272;   // the second the texts above were made from
    int clockTexts = 0;            // date and time texts asked for
    std::optional<int> failingSlot;

    void Render(int slot) override
    {
        if (failingSlot == slot)
            throw std::runtime_error("renderer failed");
        rendered.push_back(slot);
    }
    void ShowControl(int slot, bool visible) override { shown.emplace_back(slot, visible); }
    void EnableControl(int slot, bool on) override { enabled.emplace_back(slot, on); }
    void RunGif(int slot, bool running) override { gifs.emplace_back(slot, running); }
    void PlaySound(int number) override { sounds.push_back(number); }
    void SetQRCode(int slot, std::string_view code) override { codes.emplace_back(slot, std::string(code)); }
    void RefreshNotepad(int) override {}
    int64_t ClockSecond() override { return second; }
    std::string DateText(int64_t) override
    {
        ++clockTexts;
        return date;
    }
    std::string TimeText(int64_t) override
    {
        ++clockTexts;
        return time;
    }

    void clear()
    {
        rendered.clear();
        shown.clear();
        enabled.clear();
        gifs.clear();
        sounds.clear();
        codes.clear();
    }
    int renders(int slot) const { return static_cast<int>(std::count(rendered.begin(), rendered.end(), slot)); }
};

class PassTest : public ::testing::Test {
protected:
    // Stores the element into its slot and gives it a control, as the screen window would.
    void add(int slot, ElementFields element)
    {
        screen_model::StoreSlot(model->ElementTable, slot, element);
        controls[static_cast<size_t>(slot)].exists = true;
    }

    screen_refresh::PassResult run()
    {
        screen_refresh::PassInputs in{*model, controls, *words, *bits, protocols, newestAlarm};
        return pass.Timer1Timer(in, sink);
    }
    screen_refresh::PassResult runPending()
    {
        pass.ReadSchemePending = true;
        return run();
    }
    // The drawing between passes of what the link's blocks changed.
    screen_refresh::PassResult drawChanged(const registers::ImageChanged &changed)
    {
        screen_refresh::PassInputs in{*model, controls, *words, *bits, protocols, newestAlarm};
        return pass.DrawChanged(in, changed, sink);
    }

    int32_t key(int slot) const { return controls[static_cast<size_t>(slot)].Tag; }
    const std::string &hint(int slot) const { return controls[static_cast<size_t>(slot)].Hint; }
    screen_model::ElementTable &table() { return model->ElementTable; }

    std::unique_ptr<screen_model::ScreenModel> model = std::make_unique<screen_model::ScreenModel>();
    screen_refresh::ControlTable controls{};
    std::unique_ptr<registers::WordImage> words = std::make_unique<registers::WordImage>();
    std::unique_ptr<registers::BitImage> bits = std::make_unique<registers::BitImage>();
    shell::LinkProtocols protocols{};
    int32_t newestAlarm = 0;
    screen_refresh::RefreshPass pass;
    RecordingSink sink;
};

// The cells that the writes change in the test's images, as the receiver finds them when blocks
// bring those values.
registers::ImageChanged ChangesOf(registers::WordImage &words, registers::BitImage &bits,
                                  const std::function<void(registers::WordImage &, registers::BitImage &)> &write);
// Every cell of every area.
registers::ImageChanged Everything();

// A parameter string of 100 characters, all "0" but the fields given (1-based position, digits).
std::pair<std::string, std::string> ParameterTexts(std::initializer_list<std::pair<int, std::string>> fields);

} // namespace refresh_test
