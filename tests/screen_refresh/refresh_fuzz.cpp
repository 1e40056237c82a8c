// Fuzz entry point for the refresh pass: element fields and registers straight from the input,
// as a broken project and a PLC could give them. Three passes, the first rebuilding the scheme.
#include "screen_model/element_kinds.h"
#include "screen_model/screen_model.h"
#include "screen_runtime/refresh/refresh_pass.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Turns a string of bytes into two link protocols, up to eight elements and up to 64 register
// writes, then runs the refresh passes on them and builds the frames. Input deals out the bytes in
// order and gives zeros once they run out, so an input of any length can be used. The order of the
// reads fixes what each byte means; changing it gives stored inputs another meaning. The sink
// drops what the pass wants shown and answers with constants, so it adds nothing that varies
// between runs.
struct NullSink final : screen_refresh::RefreshSink {
    void Render(int) override {}
    void ShowControl(int, bool) override {}
    void EnableControl(int, bool) override {}
    void RunGif(int, bool) override {}
    void PlaySound(int) override {}
    void SetQRCode(int, std::string_view) override {}
    void RefreshNotepad(int) override {}
    // The second at which 2000 begins in UTC, in step with the date and time texts below.
    int64_t ClockSecond() override { return 946684800; }
    std::string DateText(int64_t) override { return "2000/1/1"; }
    std::string TimeText(int64_t) override { return "0:00:00"; }
};

class Input {
public:
    Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    // Reads n bytes with the lowest first: 0x34, 0x12 gives 0x1234. n may be at most 4, since a
    // larger shift would exceed the 32 bits of v. Past the end, zeros are read and the position
    // stays.
    uint32_t take(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<uint32_t>(at_ < size_ ? data_[at_++] : 0) << (8 * i);
        return v;
    }
    bool done() const { return at_ >= size_; }

private:
    // Borrowed from the caller and not copied, so an Input must not outlive the fuzzer's call.
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

// 30 bytes per element: kind and every field the pass reads, then 8 characters of Text1.
void readElement(Input &in, screen_model::ElementTable &e, size_t s)
{
    // The remainder maps each byte to a kind from 0 to kLastKind, so no input is wasted on a kind
    // that does not exist. The other fields take their bytes unchanged.
    e.Kind[s] = static_cast<uint8_t>(in.take(1) % (screen_model::kLastKind + 1));
    e.AreaFormat[s] = static_cast<uint8_t>(in.take(1));
    e.Address[s] = static_cast<uint16_t>(in.take(2));
    e.Param1[s] = static_cast<int32_t>(in.take(4));
    e.Param2[s] = static_cast<int32_t>(in.take(4));
    e.Param3[s] = static_cast<uint16_t>(in.take(2));
    e.Param4[s] = static_cast<uint16_t>(in.take(2));
    e.Param5[s] = static_cast<uint8_t>(in.take(1));
    e.Opt1[s] = static_cast<uint8_t>(in.take(1));
    e.Opt2[s] = static_cast<uint8_t>(in.take(1));
    e.Opt3[s] = static_cast<uint8_t>(in.take(1));
    e.Style[s] = static_cast<uint16_t>(in.take(2));
    e.Flags[s] = static_cast<uint16_t>(in.take(2));
    char text[8];
    // Keeps the text to hexadecimal digits, the form in which parameters are written: byte 0x4B
    // gives 0x4B & 15 = 11, the digit B. The array has no terminator, so its length is passed on
    // below.
    for (char &c : text)
        c = "0123456789ABCDEF"[in.take(1) & 15];
    e.Text1[s].assign(std::string_view(text, sizeof text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built on the first call and reused, because the fuzzer calls this function many times in one
    // process.
    static const auto model = std::make_unique<screen_model::ScreenModel>();
    static const auto words = std::make_unique<registers::WordImage>();
    static const auto bits = std::make_unique<registers::BitImage>();
    Input in(data, size);
    // Protocol numbers come out as 0 to 25. Braces evaluate from left to right, so the first byte
    // is reliably the first link's.
    const auto protocols = shell::LinkProtocols{static_cast<uint8_t>(in.take(1) % 26), static_cast<uint8_t>(in.take(1) % 26)};
    auto &e = model->ElementTable;
    // The model outlives the call, so the kinds set by the previous input have to go before new
    // elements are placed.
    e.Kind.fill(0);
    screen_refresh::ControlTable controls{};
    for (size_t s = 0; s < 8 && !in.done(); ++s) {
        // One byte picks any of the 256 slots. A slot picked twice keeps the later element.
        const size_t slot = in.take(1);
        readElement(in, e, slot);
        controls[slot].exists = true;
    }
    // Each write uses 5 bytes: one for the area, two for the address and two for the value.
    for (int address = 0; !in.done() && address < 64; ++address) {
        const auto area = static_cast<int>(in.take(1) & 15);
        const auto where = static_cast<int>(in.take(2));
        words->write(area, where, static_cast<uint16_t>(in.take(2)));
        bits->write(area, where % registers::kBitsPerArea, 1);
    }
    NullSink sink;
    screen_refresh::RefreshPass pass;
    // Must be set before the first pass, which builds the scheme and clears the request; the other
    // two then run as ordinary passes.
    pass.ReadSchemePending = true;
    screen_refresh::PassInputs inputs{*model, controls, *words, *bits, protocols, 1};
    for (int n = 0; n < 3; ++n)
        pass.Timer1Timer(inputs, sink);
    (void)screen_refresh::SchemeFrames(pass.scheme, {true, 7}, 1);
    return 0;
}
