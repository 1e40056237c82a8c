#include "shell/loading/super_password.h"

namespace project {

bool SuperPassword::matches(std::string_view typed) const
{
    // Every byte is looked at whatever the outcome, so the time taken tells nothing.
    unsigned difference = !typed.empty() && typed.size() <= bytes_.size() ? 0u : 1u;
    for (size_t i = 0; i < bytes_.size(); ++i) {
        // A typed zero byte would stand for the padding: only the padding may be zero.
        const char c = i < typed.size() ? typed[i] : '\0';
        difference |= static_cast<unsigned char>(c ^ bytes_[i]) | (i < typed.size() && c == '\0' ? 1u : 0u);
    }
    return difference == 0;
}

} // namespace project
