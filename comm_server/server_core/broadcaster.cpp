#include "comm_server/server_core/broadcaster.h"

#include "comm_server/server_core/link_server.h"
#include "comm_server/server_core/server_context.h"
#include "shell/link_frames/frame_builder.h"

#include <vector>

namespace merlo {

namespace {

QByteArray asBytes(const link_frames::Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

bool inside(int area, int address, int count, int perArea)
{
    return area >= 0 && area < registers::kAreaCount && address >= 0 && count <= perArea - address;
}

} // namespace

bool Broadcaster::Single_W_Register(int areaAndCount, int address)
{
    const int area = areaAndCount & 0xFF;
    const int count = (areaAndCount >> 8) & 0xFF;
    if (!inside(area, address, count, registers::kWordsPerArea))
        return false;
    link_frames::MsgRegisterBlock block{static_cast<uint16_t>(area), static_cast<uint16_t>(address),
                                        std::vector<uint16_t>(static_cast<std::size_t>(count))};
    context_.words.readBlock(area, address, block.values);
    const auto frame = link_frames::encode(block);
    if (!frame)
        return false;
    server_.sendToClients(asBytes(*frame));
    return true;
}

bool Broadcaster::Single_B_Register(int areaAndCount, int address)
{
    const int area = areaAndCount & 0xFF;
    const int count = (areaAndCount >> 8) & 0xFF;
    if (!inside(area, address, count, registers::kServerBitsPerArea))
        return false;
    std::vector<uint8_t> bits(static_cast<std::size_t>(count));
    context_.bits.readBlock(area, address, bits);
    link_frames::MsgBitBlock block{static_cast<uint16_t>(area), static_cast<uint16_t>(address),
                                   std::vector<uint16_t>(bits.begin(), bits.end())};
    const auto frame = link_frames::encode(block);
    if (!frame)
        return false;
    server_.sendToClients(asBytes(*frame));
    return true;
}

void Broadcaster::sendPortOpenFailed(int port)
{
    server_.sendToClients(asBytes(link_frames::encode(link_frames::MsgPortOpenFailed{static_cast<uint16_t>(port)})));
}

void Broadcaster::sendWriteGivenUp(bool bits, int area, int address, int count, bool outcomeUnknown)
{
    using link_frames::MsgWriteGivenUp;
    const MsgWriteGivenUp given{uint16_t(bits ? 1 : 0), static_cast<uint16_t>(area), static_cast<uint16_t>(address),
                                static_cast<uint16_t>(count),
                                outcomeUnknown ? MsgWriteGivenUp::Unknown : MsgWriteGivenUp::NotCarriedOut};
    server_.sendToClients(asBytes(link_frames::encode(given)));
}

} // namespace merlo
