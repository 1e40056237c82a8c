// Small helpers for writing link frames by hand in tests and for feeding parsers in pieces.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "shell/link_frames/frame_builder.h"
#include "shell/link_frames/frame_parser.h"

namespace link_frames::testing {

// Words as they go on the wire, little-endian.
inline Bytes words(std::initializer_list<uint16_t> values)
{
    Bytes out;
    for (uint16_t v : values) {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    return out;
}

// The words followed by their XOR, as a sender that gets the check right writes them.
inline Bytes checked(std::initializer_list<uint16_t> values)
{
    uint16_t check = 0;
    for (uint16_t v : values)
        check ^= v;
    Bytes out = words(values);
    const Bytes tail = words({check});
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

inline Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

inline Bytes cat(std::initializer_list<Bytes> pieces)
{
    Bytes out;
    for (const Bytes &p : pieces)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes frame(std::expected<Bytes, BuildError> built) { return built.value(); }

// A file's bytes may come in any number of pieces; tests compare the file as one piece.
template <class Item>
std::vector<Item> mergeFileData(std::vector<Item> items)
{
    if constexpr (std::is_same_v<Item, FromServer>) {
        std::vector<Item> merged;
        for (Item &item : items) {
            auto *data = std::get_if<FileData>(&item);
            auto *last = merged.empty() ? nullptr : std::get_if<FileData>(&merged.back());
            if (data && last)
                last->bytes.insert(last->bytes.end(), data->bytes.begin(), data->bytes.end());
            else
                merged.push_back(std::move(item));
        }
        return merged;
    } else {
        return items;
    }
}

// Feeds the stream cut at the given offsets (ascending) and returns everything the parser gave.
template <class Parser>
auto feedCut(Parser &parser, std::span<const uint8_t> stream, std::initializer_list<size_t> cuts)
{
    decltype(parser.feed(stream)) all;
    size_t from = 0;
    auto take = [&](size_t to) {
        auto piece = parser.feed(stream.subspan(from, to - from));
        all.insert(all.end(), std::make_move_iterator(piece.begin()), std::make_move_iterator(piece.end()));
        from = to;
    };
    for (size_t cut : cuts)
        take(cut);
    take(stream.size());
    return mergeFileData(std::move(all));
}

// Every place to cut a stream in two; in long streams every place near either end (where the
// frame heads are) and a sample in between.
inline std::vector<size_t> cutsOf(size_t size)
{
    std::vector<size_t> cuts;
    for (size_t cut = 1; cut < size; ++cut) {
        if (size <= 1024 || cut < 64 || size - cut < 64 || cut % 61 == 0)
            cuts.push_back(cut);
    }
    return cuts;
}

template <class Parser>
auto feedByteByByte(Parser &parser, std::span<const uint8_t> stream)
{
    decltype(parser.feed(stream)) all;
    for (uint8_t byte : stream) {
        auto piece = parser.feed(std::span(&byte, 1));
        all.insert(all.end(), std::make_move_iterator(piece.begin()), std::make_move_iterator(piece.end()));
    }
    return mergeFileData(std::move(all));
}

// Readable failure messages.
std::ostream &operator<<(std::ostream &os, const FromServer &item);
std::ostream &operator<<(std::ostream &os, const FromClient &item);

} // namespace link_frames::testing

namespace link_frames {
inline void PrintTo(const FromServer &item, std::ostream *os) { testing::operator<<(*os, item); }
inline void PrintTo(const FromClient &item, std::ostream *os) { testing::operator<<(*os, item); }
} // namespace link_frames
