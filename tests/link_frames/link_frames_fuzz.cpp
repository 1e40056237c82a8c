// Fuzz entry point of the link frame parsers. The first byte chooses how the rest is cut; the
// frames must come out the same as when the rest is fed whole, and every frame a parser accepts
// must come back unchanged through its builder.
#include <cstdlib>
#include <span>
#include <string_view>

#include "shell/link_frames/frame_builder.h"
#include "shell/link_frames/frame_parser.h"

namespace {

using namespace link_frames;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

Bytes bytesOf(Bytes bytes) { return bytes; }
Bytes bytesOf(std::expected<Bytes, BuildError> bytes)
{
    require(bytes.has_value()); // whatever a parser accepted can be built again
    return bytes.value_or(Bytes{});
}

template <class Item>
void mergeInto(std::vector<Item> &all, std::vector<Item> piece)
{
    for (Item &item : piece) {
        if constexpr (std::is_same_v<Item, FromServer>) {
            auto *data = std::get_if<FileData>(&item);
            auto *last = all.empty() ? nullptr : std::get_if<FileData>(&all.back());
            if (data && last) {
                last->bytes.insert(last->bytes.end(), data->bytes.begin(), data->bytes.end());
                continue;
            }
        }
        all.push_back(std::move(item));
    }
}

template <class Parser>
auto feedCut(std::span<const uint8_t> stream, uint8_t seed)
{
    Parser parser;
    decltype(parser.feed(stream)) all;
    uint32_t state = seed;
    size_t at = 0;
    while (at < stream.size()) {
        state = state * 1103515245u + 12345u;
        const size_t length = std::min<size_t>(stream.size() - at, 1 + (state >> 16) % 97);
        mergeInto(all, parser.feed(stream.subspan(at, length)));
        at += length;
    }
    return all;
}

template <class Parser, class Item>
void roundTrip(const Item &item)
{
    std::visit(
        [](const auto &frame) {
            if constexpr (requires { encode(frame); }) {
                Parser parser;
                const auto again = parser.feed(bytesOf(encode(frame)));
                require(!again.empty());
                require(again.front() == Item{frame});
            }
        },
        item);
}

template <class Parser>
void check(std::span<const uint8_t> stream, uint8_t seed)
{
    Parser whole;
    decltype(whole.feed(stream)) all;
    mergeInto(all, whole.feed(stream));
    require(feedCut<Parser>(stream, seed) == all);
    for (const auto &item : all)
        roundTrip<Parser>(item);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const std::span<const uint8_t> stream(data + 1, size - 1);
    check<FromServerParser>(stream, data[0]);
    check<FromClientParser>(stream, data[0]);
    (void)parseAnnouncementLine(std::string_view(reinterpret_cast<const char *>(stream.data()), stream.size()));
    return 0;
}
