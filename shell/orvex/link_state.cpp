/*
 * Keeps one atomic connection flag that threads can set and read without a lock.
 */
#include "shell/orvex/link_state.h"

#include <atomic>

namespace orvex {

namespace {
std::atomic<bool> connected{false};
}

bool LinkConnected()
{
    return connected.load();
}

void SetLinkConnected(bool value)
{
    connected.store(value);
}

} // namespace orvex
