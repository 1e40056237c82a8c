// The project's source password (header bytes 13..20). It guards the design sources, so it is
// only ever compared: it has no way out as text, and nothing logs or shows it.
#pragma once

#include <array>
#include <string_view>

namespace project {

class SuperPassword {
public:
    SuperPassword() = default;
    explicit SuperPassword(const std::array<char, 8> &bytes) : bytes_(bytes) {}

    // All eight bytes take part, case counts: a password whose unused bytes are zero cannot be
    // matched by typing its leading characters.
    bool matches(std::string_view typed) const;

private:
    std::array<char, 8> bytes_{};
};

} // namespace project
