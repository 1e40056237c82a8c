#include "tests/screen_refresh/pass_fixture.h"

namespace refresh_test {

std::pair<std::string, std::string> ParameterTexts(std::initializer_list<std::pair<int, std::string>> fields)
{
    std::string all(100, '0');
    for (const auto &[position, digits] : fields)
        all.replace(static_cast<size_t>(position - 1), digits.size(), digits);
    return {all.substr(0, 50), all.substr(50)};
}

} // namespace refresh_test
