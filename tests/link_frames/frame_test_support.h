// Small helpers for writing link frames by hand in tests and for feeding parsers in pieces.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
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

inline DroppedFrame dropped(uint64_t offset, uint64_t length, uint16_t frameCode, DropReason reason,
                            std::optional<BlockHead> head = {})
{
    return DroppedFrame{offset, length, frameCode, reason, head};
}

// A stream and what a parser must make of it however it is cut on its way.
template <class Item>
struct StreamCase {
    const char *name;
    Bytes stream;
    std::vector<Item> expected;
};

enum class Feeding { Whole, ByteByByte, InTwoPiecesCutAnywhere };

template <class Parser, class Item>
void expectFed(Feeding feeding, const StreamCase<Item> &c)
{
    switch (feeding) {
    case Feeding::Whole: {
        Parser parser;
        EXPECT_EQ(mergeFileData(parser.feed(c.stream)), c.expected);
        break;
    }
    case Feeding::ByteByByte: {
        Parser parser;
        EXPECT_EQ(feedByteByByte(parser, c.stream), c.expected);
        break;
    }
    case Feeding::InTwoPiecesCutAnywhere:
        for (size_t cut : cutsOf(c.stream.size())) {
            Parser parser;
            EXPECT_EQ(feedCut(parser, c.stream, {cut}), c.expected) << "cut at " << cut;
        }
        break;
    }
}

// Whole, and then cut into three pieces at every pair of places.
template <class Parser, class Item>
void expectEveryThreeWayCut(const Bytes &stream, const std::vector<Item> &expected)
{
    Parser whole;
    ASSERT_EQ(mergeFileData(whole.feed(stream)), expected);
    for (size_t first = 1; first < stream.size(); ++first) {
        for (size_t second = first; second < stream.size(); ++second) {
            Parser parser;
            ASSERT_EQ(feedCut(parser, stream, {first, second}), expected) << "cut at " << first << " and " << second;
        }
    }
}

// Readable failure messages.
std::ostream &operator<<(std::ostream &os, const FromServer &item);
std::ostream &operator<<(std::ostream &os, const FromClient &item);

} // namespace link_frames::testing

namespace link_frames {
inline void PrintTo(const FromServer &item, std::ostream *os) { testing::operator<<(*os, item); }
inline void PrintTo(const FromClient &item, std::ostream *os) { testing::operator<<(*os, item); }
} // namespace link_frames
