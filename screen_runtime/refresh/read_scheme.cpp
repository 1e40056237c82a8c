/*
 * Collects the register ranges a screen shows and turns them into frames for the link. Each range
 * is clipped to its register area, then stored in one of two lists by area number. The lists grow
 * until clear(), so a rebuild must clear them first or old ranges stay in the next frame.
 */
#include "screen_runtime/refresh/read_scheme.h"

#include "shell/link_frames/frame_builder.h"
#include "shell/registers/register_images.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace screen_refresh {

namespace {

// The part of a range that lies in its register area: a range that runs past the area's end
// still needs its first registers polled. Nothing when it starts outside.
std::optional<int64_t> countInImages(int isBit, int area, int64_t address, int64_t count)
{
    const int64_t perArea = isBit ? registers::kBitsPerArea : registers::kWordsPerArea;
    if (area < 0 || area >= registers::kAreaCount || address < 0 || address >= perArea || count < 0)
        return std::nullopt;
    // The int16_t limit keeps the later cast of the count from going negative: 40000 would be cut
    // to 32767. A count of 0 passes through as 0.
    return std::min({count, perArea - address, int64_t{std::numeric_limits<int16_t>::max()}});
}

std::vector<link_frames::SchemeEntry> wireEntries(const std::vector<ReadSchemeEntry> &list)
{
    std::vector<link_frames::SchemeEntry> out;
    out.reserve(list.size());
    for (const ReadSchemeEntry &e : list) {
        // The casts undo the signed storage: address 40000 is held as -25536 and comes out as
        // 40000 again.
        out.push_back({e.IsBit, e.Area, static_cast<uint16_t>(e.Address), static_cast<uint16_t>(e.Count)});
    }
    return out;
}

} // namespace

void ReadScheme::ReadTabScheme(int isBit, int area, int64_t address, int64_t count)
{
    const auto inImages = countInImages(isBit, area, address, count);
    if (!inImages)
        return;
    count = *inImages;
    // Both lists share one limit, (10004 - 10) / 8 = 1249 entries. Ranges refused above are not
    // counted as dropped.
    if (list1_.size() + list2_.size() >= kMaxSchemeEntries) {
        ++dropped_;
        return;
    }
    // Addresses above 32767 travel as the same 16 bits.
    const ReadSchemeEntry entry{static_cast<uint8_t>(isBit ? 1 : 0), static_cast<uint8_t>(area & 7),
                                static_cast<int16_t>(static_cast<uint16_t>(address)), static_cast<int16_t>(count)};
    (area < 8 ? list1_ : list2_).push_back(entry);
}

void ReadScheme::clear()
{
    list1_.clear();
    list2_.clear();
    dropped_ = 0;
}

link_frames::MsgReadScheme ReadScheme::frame() const
{
    return {wireEntries(list1_), wireEntries(list2_)};
}

std::vector<std::vector<uint8_t>> SchemeFrames(const ReadScheme &scheme, const ScreenReport &report, int currentScreen)
{
    std::vector<std::vector<uint8_t>> frames;
    // A scheme that does not encode is left out, and the report write can still follow.
    if (auto bytes = link_frames::encode(scheme.frame()))
        frames.push_back(std::move(*bytes));
    if (report.enabled && report.reg < registers::kWordsPerArea) {
        const link_frames::MsgRegisterBlock write{0, report.reg, {static_cast<uint16_t>(currentScreen)}};
        if (auto bytes = link_frames::encode(write))
            frames.push_back(std::move(*bytes));
    }
    return frames;
}

} // namespace screen_refresh
