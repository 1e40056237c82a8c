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

    // Case counts, and all eight bytes take part: the typed text is padded with the zero bytes
    // that also pad a shorter password, so "Pass" matches a password of four characters, never
    // one of five. Nothing typed matches nothing: a project without a password keeps its sources.
    bool matches(std::string_view typed) const;

private:
    std::array<char, 8> bytes_{};
};

} // namespace project
