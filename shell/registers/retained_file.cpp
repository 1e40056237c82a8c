/*
 * Converts between the register images in memory and the bytes of a retained file, driven by two
 * constant section tables. Loading hands the bytes from readFileStart to decodeRetained, which
 * walks the sections with a running word offset; saving walks the table in encodeRetained and
 * passes the result to replaceFile. The files have no header, so a section's position follows from
 * the sizes before it, and the file length alone tells which layout it has. Loading and saving
 * both check the area base before they touch an image.
 */
#include "shell/registers/retained_file.h"

#include "shell/registers/whole_file.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace registers {

namespace {

// The order and sizes are the file format: changing one moves every later section and alters the
// length by which a file is recognised. The first two entries must stay equal to those of the
// server table, since they are read from either program's file.
constexpr std::array<Section, 10> kOrvexSections{{
    {SectionKind::Words, 0, 65001},
    {SectionKind::Words, 1, 8306},
    {SectionKind::Words, 2, 2048},
    {SectionKind::Words, 3, 2048},
    {SectionKind::Zeros, 0, 7288},
    {SectionKind::Zeros, 0, 2048},
    {SectionKind::Zeros, 0, 2048},
    {SectionKind::Zeros, 0, 2048},
    {SectionKind::Zeros, 0, 2048},
    {SectionKind::Zeros, 0, 2048},
}};

// A bit section of n words carries 2n bits, so the 5000 words of the first one stand for 10000
// bits.
constexpr std::array<Section, 10> kServerSections{{
    {SectionKind::Words, 0, 65001},
    {SectionKind::Words, 1, 8306},
    {SectionKind::Words, 2, 512},
    {SectionKind::Words, 3, 256},
    {SectionKind::PairedBits, 0, 5000},
    {SectionKind::PairedBits, 1, 2048},
    {SectionKind::PairedBits, 2, 256},
    {SectionKind::PairedBits, 3, 2048},
    {SectionKind::PairedBits, 4, 2048},
    {SectionKind::PairedBits, 5, 2048},
}};

// Zero sections pass with any base because they touch no image.
bool baseFits(const RetainedLayout &layout, int base)
{
    return std::all_of(layout.sections.begin(), layout.sections.end(), [base](const Section &section) {
        return section.kind == SectionKind::Zeros || (base >= 0 && base + section.area < kAreaCount);
    });
}

bool isKnownLength(size_t bytes)
{
    return bytes == orvexLayout().bytes() || bytes == serverLayout().bytes();
}

// The caller keeps word below half the file size; the bytes 0x34, 0x12 give 0x1234.
uint16_t wordAt(std::span<const uint8_t> file, size_t word)
{
    return static_cast<uint16_t>(file[2 * word] | file[2 * word + 1] << 8);
}

void putWord(std::vector<uint8_t> &out, uint16_t word)
{
    out.push_back(static_cast<uint8_t>(word & 0xFF));
    out.push_back(static_cast<uint8_t>(word >> 8));
}

void readWords(std::span<const uint8_t> file, size_t from, size_t count, int area, WordImage &words)
{
    std::vector<uint16_t> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = wordAt(file, from + i);
    words.writeBlock(area, 0, values);
}

void readPairedBits(std::span<const uint8_t> file, size_t from, size_t count, int area, BitImage &bits)
{
    // Bits past the end of the area are dropped, yet the caller still steps over the whole
    // section.
    std::vector<uint8_t> values(std::min(2 * count, static_cast<size_t>(bits.perArea())));
    for (size_t i = 0; i < values.size(); ++i) {
        const uint16_t word = wordAt(file, from + i / 2);
        // The word 0x0100 gives 0 for the even bit and 1 for the odd one, as 256 or more means a
        // nonzero high byte.
        values[i] = i % 2 == 0 ? (word & 0xFF) != 0 : word >= 256;
    }
    bits.writeBlock(area, 0, values);
}

void writeWords(std::vector<uint8_t> &out, size_t count, int area, const WordImage &words)
{
    std::vector<uint16_t> values(count);
    words.readBlock(area, 0, values);
    for (const uint16_t value : values)
        putWord(out, value);
}

void writePairedBits(std::vector<uint8_t> &out, size_t count, int area, const BitImage &bits)
{
    std::vector<uint8_t> values(2 * count);
    bits.readBlock(area, 0, values);
    for (size_t k = 0; k < count; ++k)
        putWord(out, static_cast<uint16_t>((values[2 * k] ? 1 : 0) | (values[2 * k + 1] ? 256 : 0)));
}

size_t largestLayoutBytes()
{
    return std::max(orvexLayout().bytes(), serverLayout().bytes());
}

} // namespace

size_t RetainedLayout::words() const
{
    return std::accumulate(sections.begin(), sections.end(), size_t{0},
                           [](size_t sum, const Section &section) { return sum + static_cast<size_t>(section.words); });
}

const RetainedLayout &orvexLayout()
{
    static const RetainedLayout layout{kOrvexSections};
    return layout;
}

const RetainedLayout &serverLayout()
{
    static const RetainedLayout layout{kServerSections};
    return layout;
}

bool decodeRetained(std::span<const uint8_t> file, const RetainedLayout &reader, int base, WordImage &words, BitImage *bits)
{
    if (!baseFits(reader, base))
        return false;
    const size_t available = file.size() / 2;
    // The length decides here: a file of 175046 bytes read with the Orvex table gives only the
    // first two sections, 73307 words.
    const size_t sectionCount = file.size() == reader.bytes() ? reader.sections.size() : kSharedSections;
    size_t at = 0;
    for (size_t s = 0; s < sectionCount && at < available; ++s) {
        const Section &section = reader.sections[s];
        // A truncated file gives its last section only in part; an odd trailing byte is ignored.
        const size_t count = std::min(static_cast<size_t>(section.words), available - at);
        if (section.kind == SectionKind::Words)
            readWords(file, at, count, base + section.area, words);
        else if (section.kind == SectionKind::PairedBits && bits)
            readPairedBits(file, at, count, base + section.area, *bits);
        at += count;
    }
    // The other program's length counts as success too, although only the shared sections were
    // taken.
    return isKnownLength(file.size());
}

std::vector<uint8_t> encodeRetained(const RetainedLayout &writer, int base, const WordImage &words, const BitImage *bits)
{
    std::vector<uint8_t> out;
    out.reserve(writer.bytes());
    for (const Section &section : writer.sections) {
        const auto count = static_cast<size_t>(section.words);
        if (section.kind == SectionKind::Words)
            writeWords(out, count, base + section.area, words);
        else if (section.kind == SectionKind::PairedBits && bits)
            writePairedBits(out, count, base + section.area, *bits);
        else
            out.resize(out.size() + 2 * count, 0);
    }
    return out;
}

RetainedLoad loadRetainedFile(const std::filesystem::path &path, const RetainedLayout &reader, int base,
                              WordImage &words, BitImage *bits)
{
    // One byte more than any layout tells an overlong file from a complete one.
    const FileRead read = readFileStart(path, largestLayoutBytes() + 1);
    if (read.error == std::errc::no_such_file_or_directory)
        return RetainedLoad::Missing;
    // Decoding runs even after a read error, so the words that did arrive reach the images while
    // the result is Failed.
    const bool complete = decodeRetained(read.bytes, reader, base, words, bits);
    return complete && !read.error ? RetainedLoad::Loaded : RetainedLoad::Failed;
}

std::error_code saveRetainedFile(const std::filesystem::path &path, const RetainedLayout &writer, int base,
                                 const WordImage &words, const BitImage *bits)
{
    // encodeRetained does not check the base itself, so this must come first.
    if (!baseFits(writer, base))
        return std::make_error_code(std::errc::invalid_argument);
    return replaceFile(path, encodeRetained(writer, base, words, bits));
}

} // namespace registers
