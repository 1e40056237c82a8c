/*
 * Turns blocks of the server's register image, and two kinds of notice, into link frames and hands
 * them to the link server for its clients. The block methods unpack and check the request, copy
 * the values out of the context's image and pass them to one shared frame writer. The notices
 * carry their own values, so they skip the image and go out already encoded.
 */
#include "comm_server/server_core/broadcaster.h"

#include "comm_server/server_core/link_server.h"
#include "comm_server/server_core/server_context.h"
#include "shell/link_frames/frame_builder.h"

#include <algorithm>
#include <array>
#include <span>

namespace merlo {

namespace {

// Comparing count with the space left avoids adding address and count, which could overflow. With
// perArea 100, address 98 takes a count of 2 but not 3; an address past the end leaves a negative
// space, which even count 0 exceeds.
bool inside(int area, int address, int count, int perArea)
{
    return area >= 0 && area < registers::kAreaCount && address >= 0 && count <= perArea - address;
}

} // namespace

// Each block is built on the stack, straight from the image into its frame: a poller broadcasts
// every block it reads, and the frame is all that goes on to the clients.
bool Broadcaster::Single_W_Register(int areaAndCount, int address)
{
    // 0x0A02 gives area 2 and count 10. The mask on the count keeps it within 0 to 255, so it
    // cannot outgrow the arrays of kMaxBroadcastCount below.
    const int area = areaAndCount & 0xFF;
    const int count = (areaAndCount >> 8) & 0xFF;
    if (!inside(area, address, count, registers::kWordsPerArea))
        return false;
    std::array<uint16_t, kMaxBroadcastCount> values;
    const std::span<uint16_t> block(values.data(), static_cast<std::size_t>(count));
    context_.words.readBlock(area, address, block);
    send(link_frames::code::RegisterBlock, area, address, block);
    return true;
}

bool Broadcaster::Single_B_Register(int areaAndCount, int address)
{
    const int area = areaAndCount & 0xFF;
    const int count = (areaAndCount >> 8) & 0xFF;
    if (!inside(area, address, count, registers::kServerBitsPerArea))
        return false;
    std::array<uint8_t, kMaxBroadcastCount> bits;
    context_.bits.readBlock(area, address, std::span<uint8_t>(bits.data(), static_cast<std::size_t>(count)));
    // The image hands bits out as bytes, but a frame takes words, so each is widened first.
    std::array<uint16_t, kMaxBroadcastCount> values;
    std::copy_n(bits.begin(), count, values.begin());
    send(link_frames::code::BitBlock, area, address, std::span<const uint16_t>(values.data(), static_cast<std::size_t>(count)));
    return true;
}

void Broadcaster::send(uint16_t code, int area, int address, std::span<const uint16_t> values)
{
    // Sized for the largest block and left uninitialised; only the first bytes, as computed for
    // this block, are sent.
    std::array<uint8_t, link_frames::blockFrameBytes(kMaxBroadcastCount)> frame;
    const std::size_t bytes = link_frames::blockFrameBytes(values.size());
    link_frames::writeBlockFrame(code, static_cast<uint16_t>(area), static_cast<uint16_t>(address), values, frame);
    server_.sendToClients(std::span<const char>(reinterpret_cast<const char *>(frame.data()), bytes));
}

void Broadcaster::sendPortOpenFailed(int port)
{
    sendEncoded(link_frames::encode(link_frames::MsgPortOpenFailed{static_cast<uint16_t>(port)}));
}

void Broadcaster::sendWriteGivenUp(bool bits, int area, int address, int count, bool outcomeUnknown)
{
    using link_frames::MsgWriteGivenUp;
    const MsgWriteGivenUp given{uint16_t(bits ? 1 : 0), static_cast<uint16_t>(area), static_cast<uint16_t>(address),
                                static_cast<uint16_t>(count),
                                outcomeUnknown ? MsgWriteGivenUp::Unknown : MsgWriteGivenUp::NotCarriedOut};
    sendEncoded(link_frames::encode(given));
}

void Broadcaster::sendEncoded(std::span<const uint8_t> frame)
{
    server_.sendToClients(std::span<const char>(reinterpret_cast<const char *>(frame.data()), frame.size()));
}

} // namespace merlo
