// Table-driven checks of one element record: build it with the project builder, followed by a
// sentinel element, decode it, and compare every field of its slot.
#pragma once

#include "screen_model/screen_model.h"
#include "tests/support/project_builder/project_builder.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace screen_model_test {

enum class F { Left, Top, Width, Height, BackColor, ForeColor, Address, AreaFormat, Opt1, Opt2, Opt3,
               Param1, Param2, Param3, Style, Flags, Param4, Param5 };
enum class T { Text1, Text2, ShortText1, ShortText2 };

// Every field and text of the element that is not 0 or empty, and every text-table entry of its
// region (relative, 1 = first) that is not empty; whatever is not listed must be 0 or empty.
struct Expect {
    std::vector<std::pair<F, int64_t>> fields{};
    std::vector<std::pair<T, std::string>> texts{};
    std::vector<std::pair<int, std::string>> entries{};
};

struct KindCase {
    const char *name;
    project_builder::Element record;
    int extraLanguages;
    Expect expect;
    uint8_t fontTableStart = 0;
};

using Fields = std::vector<std::pair<F, int64_t>>;
using Entries = std::vector<std::pair<int, std::string>>;

void CheckKindCase(const KindCase &c);
// Each case, under its name.
void CheckKindCases(std::span<const KindCase> cases);

// The common head's fields as they land in the element, then more.
Fields HeadFields(const project_builder::Head &head, Fields more = {});

// a and then b, for a case put together from shared parts.
template <class Item>
std::vector<Item> Joined(std::vector<Item> a, const std::vector<Item> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A decode of one screen of the elements given, for the tests that look at the model directly.
struct Decoded {
    std::vector<uint8_t> image;
    std::unique_ptr<screen_model::ScreenModel> model;
    std::expected<screen_model::DecodedScreen, screen_model::DecodeError> result;
};
Decoded DecodeProject(const project_builder::Project &project, int screen);
Decoded DecodeElements(std::vector<project_builder::Element> elements, int extraLanguages = 0,
                       uint8_t fontTableStart = 0);

// The sentinel: an ordinary element of a short fixed record whose fields are easy to recognise.
project_builder::Element Sentinel(uint16_t mark = 0xBEEF);
// True when slot holds a sentinel with that mark.
bool IsSentinel(const screen_model::ScreenModel &model, int slot, uint16_t mark = 0xBEEF);

std::string Repeat(char c, size_t n);

} // namespace screen_model_test
