// The retained-register files Link1.Dat and Link2.Dat: headerless little-endian 16-bit words,
// section after section. Orvex and Merlo_Server read and write the same two files; the first two
// sections mean the same to both, after them each program has a table of its own.
#pragma once

#include "shell/registers/register_images.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

namespace registers {

enum class SectionKind {
    Words,        // words 0.. of word area base + area
    PairedBits,   // bits of bit area base + area, two per word: bit 2k is 1 when the low byte is
                  // nonzero, bit 2k + 1 when the word is 256 or more
    Zeros,        // written as 0, never read
};

struct Section {
    SectionKind kind;
    int area;     // added to the file's area base
    int words;
};

struct RetainedLayout {
    std::span<const Section> sections;
    size_t words() const;
    size_t bytes() const { return 2 * words(); }
};

// Orvex: four word sections, then zero words; 94931 words (189862 bytes).
const RetainedLayout &orvexLayout();
// Merlo_Server: four word sections and six bit sections; 87523 words (175046 bytes).
const RetainedLayout &serverLayout();

// The sections both programs read alike.
inline constexpr size_t kSharedSections = 2;

// Link1.Dat holds areas 0.. of link 1, Link2.Dat areas 8.. of link 2.
inline constexpr int kLink1Base = 0;
inline constexpr int kLink2Base = 8;

// Reads the words of a file into the images at the area base. A file of the reader's own length
// gives all the reader's sections; any other file only the shared two, so that words the other
// program wrote to its own sections never land in this program's areas. True only for a file
// whose length is that of one of the two programs' layouts; otherwise the words read so far stay.
// Bit sections are skipped when bits is null.
bool decodeRetained(std::span<const uint8_t> file, const RetainedLayout &reader, int base, WordImage &words, BitImage *bits);

// The file image of the writer's layout from the images at the area base. Bit sections are
// zeros when bits is null.
std::vector<uint8_t> encodeRetained(const RetainedLayout &writer, int base, const WordImage &words, const BitImage *bits);

enum class RetainedLoad { Missing, Loaded, Failed };

RetainedLoad loadRetainedFile(const std::filesystem::path &path, const RetainedLayout &reader, int base,
                              WordImage &words, BitImage *bits);
// Replaces the file only once the new one is complete on disk.
std::error_code saveRetainedFile(const std::filesystem::path &path, const RetainedLayout &writer, int base,
                                 const WordImage &words, const BitImage *bits);

} // namespace registers
