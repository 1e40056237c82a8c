// The link as the shell's periodic work and screen change see it: connected or not, and a send.
#pragma once

#include <cstdint>
#include <span>

namespace periodic {

class LinkPort {
public:
    virtual bool connected() const = 0;
    virtual void send(std::span<const uint8_t> frame) = 0;

protected:
    ~LinkPort() = default;
};

} // namespace periodic
