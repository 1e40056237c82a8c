/*
 * Turns a project description into the named byte blocks of a project package. Members runs the
 * encoder for each part that is present and collects the results; GUI.bin comes from GuiBin, the
 * macros, text lists and Extend block are encoded here. The encoders only read their argument and
 * share no state. Macro and station counts can be overridden, so a declared count may differ from
 * the records written.
 */
#include "tests/support/project_builder/package.h"

#include "tests/support/project_builder/bytes.h"

#include <QString>

#include <cassert>

namespace project_builder {

namespace {

// Bytes of the macro head that no reader looks at.
constexpr uint8_t kUnreadFiller = 0xA5;

enum class OperandFormat { Three, Two, One, Text, None };

// An op not listed gets None and is written as one byte, such as 28. A wrong format here shifts
// every later instruction, because the records carry no length.
OperandFormat formatOf(uint8_t op)
{
    switch (op) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10:
    case 12: case 13: case 15: case 16: case 17: case 18: case 19: case 20: case 21: case 22:
    case 37: case 47:
        return OperandFormat::Three;
    case 11: case 23: case 24: case 35: case 36: case 44: case 45: case 46: case 48:
        return OperandFormat::Two;
    case 25: case 26: case 27: case 30: case 31: case 32: case 33: case 38: case 39: case 43:
        return OperandFormat::One;
    case 14:
        return OperandFormat::Text;
    default:
        return OperandFormat::None;
    }
}

// Three, Two, One and None take 11, 8, 5 and 1 bytes. The demo's Initial macro, ops 43, 16, 11, 26
// and 28, thus takes 5 + 11 + 8 + 5 + 1 = 30 bytes after the head.
void writeInstruction(Bytes &out, const MacroInstruction &i)
{
    out.u8(i.op);
    const OperandFormat format = formatOf(i.op);
    if (format == OperandFormat::None)
        return;
    out.u8(i.opFlags).u8(i.code1).u16(i.value1);
    switch (format) {
    case OperandFormat::Three:
        out.u8(i.code2).u16(i.value2).u8(i.code3).u16(i.value3);
        break;
    case OperandFormat::Two:
        out.u8(i.code2).u16(i.value2);
        break;
    case OperandFormat::Text:
        out.counted(i.text);
        break;
    default:
        break;
    }
}

// Only UTF-16 is converted, from UTF-8 and low byte first: U+00FC becomes FC 00. Otherwise the
// bytes go out unchanged, so the caller supplies them already encoded.
void writeLine(std::vector<uint8_t> &out, const std::string &line, TextEncoding encoding)
{
    if (encoding != TextEncoding::Utf16LittleEndianWithMark) {
        out.insert(out.end(), line.begin(), line.end());
        return;
    }
    for (const char16_t unit : QString::fromStdString(line).toStdU16String()) {
        out.push_back(static_cast<uint8_t>(unit));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    }
}

} // namespace

std::vector<uint8_t> EncodeMacroFile(const MacroFile &file)
{
    Bytes out;
    for (int i = 0; i < 4; ++i)
        out.u8(kUnreadFiller);
    // Bytes 4 and 5 of the 16-byte head count instructions, not bytes: 5 for the demo's Initial
    // macro.
    out.u16(file.declaredCount.value_or(static_cast<uint16_t>(file.instructions.size())));
    for (int i = 6; i < 16; ++i)
        out.u8(kUnreadFiller);
    for (const MacroInstruction &instruction : file.instructions)
        writeInstruction(out, instruction);
    return std::move(out.data);
}

std::string MacroMemberName(int slot)
{
    if (slot == 0)
        return "Initial.bin";
    if (slot == 1)
        return "Clock.bin";
    // Sub-macro names count from 1, so slot 2 is "Sub-macro #1.bin".
    return "Sub-macro #" + std::to_string(slot - 1) + ".bin";
}

std::vector<uint8_t> EncodeTextFile(const TextFile &file)
{
    std::vector<uint8_t> out;
    if (file.encoding == TextEncoding::Utf8WithMark)
        out = {0xEF, 0xBB, 0xBF};
    else if (file.encoding == TextEncoding::Utf16LittleEndianWithMark)
        out = {0xFF, 0xFE};
    for (size_t i = 0; i < file.lines.size(); ++i) {
        writeLine(out, file.lines[i], file.encoding);
        // The line end goes through writeLine too, so it is converted to UTF-16 like the text. An
        // empty list yields no line end, even with endsWithLineEnd.
        if (i + 1 < file.lines.size() || file.endsWithLineEnd)
            writeLine(out, file.lineEnd, file.encoding);
    }
    return out;
}

std::vector<uint8_t> EncodeExtendFile(const ExtendFile &file)
{
    assert(file.stations.size() <= 50);
    Bytes out;
    for (const RecordBufferEntry &e : file.buffers) {
        out.u8(e.enabled).u16(e.startAddress).u8(e.triggerMode).u16(e.triggerBit).u8(e.unused);
        out.u32(e.capacity).u8(e.stopWhenFull).u32(e.period);
    }
    const RecipeSettings &r = file.recipes;
    out.u8(r.on).u8(r.mode).u16(r.wordsPerRecipe).u16(r.recipeCount).u16(r.width);
    out.u8(r.downloadAllowed).u8(r.uploadAllowed).u16(r.downloadAddress).u16(r.uploadAddress);
    out.u8(file.stationCount.value_or(static_cast<uint8_t>(file.stations.size())));
    out.u8(0);                                     // byte 207
    // All 50 slots of 6 bytes are written, 300 bytes in all, with default entries after the last
    // station, so the length never depends on the station count.
    for (size_t i = 0; i < 50; ++i) {
        const StationRead s = i < file.stations.size() ? file.stations[i] : StationRead{};
        out.u8(s.station).u8(s.length).u16(s.source).u16(s.destination);
    }
    return std::move(out.data);
}

std::vector<Member> Members(const ProjectPackage &package)
{
    std::vector<Member> members;
    if (package.withGuiBin)
        members.push_back({"GUI.bin", GuiBin(package.project)});
    const std::pair<const char *, const std::optional<TextFile> *> lists[] = {
        {"Language3.bin", &package.language3}, {"Language4.bin", &package.language4}, {"Alarm.bin", &package.alarms}};
    for (const auto &[name, list] : lists) {
        if (*list)
            members.push_back({name, EncodeTextFile(**list)});
    }
    for (const auto &[slot, file] : package.macros)
        members.push_back({MacroMemberName(slot), EncodeMacroFile(file)});
    if (package.extend)
        members.push_back({"Extend.bin", EncodeExtendFile(*package.extend)});
    // Names are not compared, so an extra member named like an earlier one stands beside it
    // instead of replacing it.
    members.insert(members.end(), package.extra.begin(), package.extra.end());
    return members;
}

} // namespace project_builder
