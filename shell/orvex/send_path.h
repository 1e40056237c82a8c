// Orvex's one send path to the link server.
#pragma once

#include <cstdint>
#include <span>

namespace orvex {

// Writes an encoded link frame to the link while it is connected or, while a file transfer runs,
// queues it behind the frames already waiting. Without a link the frame goes nowhere.
void SendFrame(std::span<const uint8_t> frame);

} // namespace orvex
