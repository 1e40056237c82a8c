// The other members of a project archive, as the screen designer writes them: macro files, the
// text lists and Extend.bin; and the archive itself. Written from the file formats alone.
#pragma once

#include "tests/support/project_builder/project_builder.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace project_builder {

// One macro instruction; only the operands of the operation's format are written.
struct MacroInstruction {
    uint8_t op = 0;
    uint8_t opFlags = 0;
    uint8_t code1 = 0;
    uint16_t value1 = 0;
    uint8_t code2 = 0;
    uint16_t value2 = 0;
    uint8_t code3 = 0;
    uint16_t value3 = 0;
    std::string text{};                    // operation 14
};

struct MacroFile {
    std::vector<MacroInstruction> instructions{};
    std::optional<uint16_t> declaredCount{}; // the count field; by default the number of instructions
};

// The 16-byte head (count at bytes 4..5, the other bytes filled with a marker no reader should
// see), then the instructions.
std::vector<uint8_t> EncodeMacroFile(const MacroFile &file);

// "Initial.bin" (slot 0), "Clock.bin" (slot 1), "Sub-macro #n.bin" (slot n + 1).
std::string MacroMemberName(int slot);

enum class TextEncoding {
    Utf8,
    Utf8WithMark,
    Utf16LittleEndianWithMark,
    Raw,                                   // the lines' bytes as they stand (code-page texts)
};

struct TextFile {
    std::vector<std::string> lines{};      // UTF-8 unless the encoding is Raw
    TextEncoding encoding = TextEncoding::Utf8;
    std::string lineEnd = "\r\n";
    bool endsWithLineEnd = true;
};

std::vector<uint8_t> EncodeTextFile(const TextFile &file);

struct RecordBufferEntry {                 // 16 bytes
    uint8_t enabled = 0;
    uint16_t startAddress = 0;
    uint8_t triggerMode = 0;
    uint16_t triggerBit = 0;
    uint8_t unused = 0;
    uint32_t capacity = 0;
    uint8_t stopWhenFull = 0;
    uint32_t period = 0;
};

struct RecipeSettings {                    // bytes 192..205
    uint8_t on = 0;
    uint8_t mode = 0;
    uint16_t wordsPerRecipe = 0;
    uint16_t recipeCount = 0;
    uint16_t width = 0;
    uint8_t downloadAllowed = 0;
    uint8_t uploadAllowed = 0;
    uint16_t downloadAddress = 0;
    uint16_t uploadAddress = 0;
};

struct StationRead {                       // 6 bytes
    uint8_t station = 0;
    uint8_t length = 0;
    uint16_t source = 0;
    uint16_t destination = 0;
};

struct ExtendFile {
    std::array<RecordBufferEntry, 12> buffers{};
    RecipeSettings recipes{};
    std::optional<uint8_t> stationCount{}; // byte 206; by default the number of stations
    std::vector<StationRead> stations{};   // at most 50
};

// 508 bytes: the buffer entries from 0, the recipe settings from 192, the station list from 206.
std::vector<uint8_t> EncodeExtendFile(const ExtendFile &file);

struct Member {
    std::string name;
    std::vector<uint8_t> bytes;
};

struct ProjectPackage {
    Project project{};
    std::optional<TextFile> language3{}, language4{}, alarms{};
    std::map<int, MacroFile> macros{};     // by slot
    std::optional<ExtendFile> extend{};
    std::vector<Member> extra{};           // pictures, sounds, broken members: as they stand
    bool withGuiBin = true;
};

// GUI.bin, then the text lists, the macros, Extend.bin and the extra members.
std::vector<Member> Members(const ProjectPackage &package);

// Packs the members into a 7z archive at path. Empty on success, else what failed.
std::string WriteArchive(const std::string &path, const std::vector<Member> &members);

} // namespace project_builder
