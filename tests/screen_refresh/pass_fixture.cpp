/*
 * Builds inputs the refresh tests share: parameter strings and sets of changed cells. ChangesOf
 * works by comparison: it copies both images, lets the caller's function write, and adds the cells
 * that differ. Everything needs no image and marks whole areas.
 */
#include "tests/screen_refresh/pass_fixture.h"

#include <type_traits>
#include <utility>

namespace refresh_test {

std::pair<std::string, std::string> ParameterTexts(std::initializer_list<std::pair<int, std::string>> fields)
{
    std::string all(100, '0');
    for (const auto &[position, digits] : fields)
        all.replace(static_cast<size_t>(position - 1), digits.size(), digits);
    return {all.substr(0, 50), all.substr(50)};
}

namespace {

template <class Image>
using CellOf = std::remove_cvref_t<decltype(std::declval<const Image &>().read(0, 0))>;

template <class Image>
std::vector<std::vector<CellOf<Image>>> snapshot(const Image &image)
{
    std::vector<std::vector<CellOf<Image>>> areas;
    for (int area = 0; area < registers::kAreaCount; ++area) {
        // The vector gets its full size first, since the block read fills the storage it is given.
        areas.emplace_back(static_cast<size_t>(image.perArea()));
        image.readBlock(area, 0, areas.back());
    }
    return areas;
}

template <class Image>
void addDifferences(registers::ChangedCells &changed, const Image &image,
                    const std::vector<std::vector<CellOf<Image>>> &before)
{
    const auto after = snapshot(image);
    for (int area = 0; area < registers::kAreaCount; ++area) {
        for (int i = 0; i < image.perArea(); ++i) {
            if (after[static_cast<size_t>(area)][static_cast<size_t>(i)] != before[static_cast<size_t>(area)][static_cast<size_t>(i)])
                changed.add(area, i, i);
        }
    }
}

} // namespace

registers::ImageChanged ChangesOf(registers::WordImage &words, registers::BitImage &bits,
                                  const std::function<void(registers::WordImage &, registers::BitImage &)> &write)
{
    const auto wordsBefore = snapshot(words);
    const auto bitsBefore = snapshot(bits);
    write(words, bits);
    registers::ImageChanged changed;
    addDifferences(changed.words, words, wordsBefore);
    addDifferences(changed.bits, bits, bitsBefore);
    return changed;
}

registers::ImageChanged Everything()
{
    registers::ImageChanged all;
    for (int area = 0; area < registers::kAreaCount; ++area) {
        // Spans include their last cell, hence the minus 1.
        all.words.add(area, 0, registers::kWordsPerArea - 1);
        all.bits.add(area, 0, registers::kBitsPerArea - 1);
    }
    return all;
}

} // namespace refresh_test
