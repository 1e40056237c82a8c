#include "shell/loading/super_password.h"

namespace project {

bool SuperPassword::matches(std::string_view typed) const
{
    // Every byte is looked at whatever the outcome, so the time taken tells nothing.
    unsigned difference = typed.size() == bytes_.size() ? 0u : 1u;
    for (size_t i = 0; i < bytes_.size(); ++i) {
        const char c = i < typed.size() ? typed[i] : '\0';
        difference |= static_cast<unsigned char>(c ^ bytes_[i]);
    }
    return difference == 0;
}

} // namespace project
