#include "shell/orvex/send_path.h"

namespace orvex {

// Until the link client exists in this program there is no link: frames go nowhere.
void SendFrame(std::span<const uint8_t>) {}

} // namespace orvex
