// The macro files of a project and the slots they fill.
#include "tests/project_loading/package_folder.h"

#include "shell/loading/macro_slots.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

namespace pb = project_builder;

// Writes macro files into a temporary folder, lets the loader read them and checks which slot each
// one fills and with how many instructions. A file's name alone picks its slot: Initial.bin is 0,
// Clock.bin is 1 and sub-macro n is n + 1. Tests place files either by slot through the package's
// macros or under a free name through its extra members, which allows odd spellings and damaged
// bytes. The count comes from the file's own declaration, cut to what a slot holds.
pb::MacroFile instructions(int n)
{
    pb::MacroFile file;
    for (int i = 0; i < n; ++i)
        file.instructions.push_back({.op = 43, .code1 = 1, .value1 = static_cast<uint16_t>(i)});
    return file;
}

// The folder is deleted when this returns, so callers can look only at the returned counts and
// bytes and at the notes.
project::MacroSlotFiles load(const pb::ProjectPackage &package, QStringList &notes)
{
    QTemporaryDir folder;
    loading_test::writeMembers(folder.path(), pb::Members(package));
    return project::ReadMacroFiles(folder.path(), notes, platform::Language::English);
}

// Leaves a gap on purpose: if slots were filled in the order files are found, sub-macro 3 would
// land in slot 3 instead of 4.
TEST(MacroSlots, SubMacrosOneAndThreeWithoutTwoFillTheirOwnSlots)
{
    pb::ProjectPackage package;
    package.macros[0] = instructions(2);   // Initial.bin
    package.macros[2] = instructions(3);   // Sub-macro #1.bin
    package.macros[4] = instructions(5);   // Sub-macro #3.bin
    QStringList notes;
    const auto loaded = load(package, notes);
    EXPECT_EQ(loaded.MacroCounts[0], 2);
    EXPECT_EQ(loaded.MacroCounts[1], 0) << "no Clock.bin";
    EXPECT_EQ(loaded.MacroCounts[2], 3);
    EXPECT_EQ(loaded.MacroCounts[3], 0) << "Sub-macro #2.bin is missing";
    EXPECT_EQ(loaded.MacroCounts[4], 5);
    for (int slot = 5; slot < project::kMacroSlotCount; ++slot)
        EXPECT_EQ(loaded.MacroCounts[static_cast<size_t>(slot)], 0) << "slot " << slot;
    EXPECT_TRUE(loaded.files[3].isEmpty());
    // 41 bytes: 16 besides the instructions, then five for each of the five instructions.
    EXPECT_EQ(loaded.files[4].size(), 16 + 5 * 5) << "the file is kept whole for the macro loader";
    // A missing macro file is normal and earns no note.
    EXPECT_TRUE(notes.isEmpty());
}

TEST(MacroSlots, FileNamesBySlot)
{
    EXPECT_EQ(project::MacroFileName(0), "Initial.bin");
    EXPECT_EQ(project::MacroFileName(1), "Clock.bin");
    EXPECT_EQ(project::MacroFileName(2), "Sub-macro #1.bin");
    EXPECT_EQ(project::MacroFileName(17), "Sub-macro #16.bin");
}

struct SlotCase {
    const char *name;
    std::vector<uint8_t> file;
    uint16_t count;
};

TEST(MacroSlots, CountsTheFilesDeclare)
{
    pb::MacroFile tooMany = instructions(1);
    // The file declares 600 instructions but holds one, so the expected 513 can come only from the
    // declared number and the slot's limit.
    tooMany.declaredCount = 600;
    pb::MacroFile zero = instructions(3);
    // The reverse case: three instructions are present, yet the declared 0 decides.
    zero.declaredCount = 0;
    const SlotCase cases[] = {
        {"a count above the slot's 513 instructions keeps 513", pb::EncodeMacroFile(tooMany), 513},
        {"a count of 0 loads nothing whatever follows", pb::EncodeMacroFile(zero), 0},
        {"a file too short to hold its count", {0, 0, 0, 0, 9}, 0},
        {"an empty file", {}, 0},
    };
    for (const SlotCase &c : cases) {
        pb::ProjectPackage package;
        package.extra.push_back({"Clock.bin", c.file});
        QStringList notes;
        // Slot 1 is the one Clock.bin fills.
        EXPECT_EQ(load(package, notes).MacroCounts[1], c.count) << c.name;
    }
}

// The names go in as extra members to keep their odd spelling. On a case-sensitive file system a
// plain open by the usual name would miss them.
TEST(MacroSlots, NamesAreFoundWhateverTheirCase)
{
    pb::ProjectPackage package;
    package.extra.push_back({"INITIAL.BIN", pb::EncodeMacroFile(instructions(4))});
    package.extra.push_back({"sub-MACRO #16.bin", pb::EncodeMacroFile(instructions(6))});
    QStringList notes;
    const auto loaded = load(package, notes);
    EXPECT_EQ(loaded.MacroCounts[0], 4);
    EXPECT_EQ(loaded.MacroCounts[17], 6);
}

TEST(MacroSlots, AFileLargerThanTheMacroBufferIsRefusedAndItsSlotStaysEmpty)
{
    pb::ProjectPackage package;
    std::vector<uint8_t> large = pb::EncodeMacroFile(instructions(2));
    // One byte over the buffer. The start of the file stays a valid macro of two instructions, so
    // its size is the only reason to refuse it.
    large.resize(static_cast<size_t>(project::kMacroFileBufferSize) + 1, 0);
    package.extra.push_back({"Sub-macro #2.bin", large});
    package.macros[4] = instructions(1);
    QStringList notes;
    const auto loaded = load(package, notes);
    EXPECT_EQ(loaded.MacroCounts[3], 0);
    EXPECT_TRUE(loaded.files[3].isEmpty());
    EXPECT_EQ(loaded.MacroCounts[4], 1) << "the other loaded still load";
    // Exactly one note: the refused file is reported, the absent ones are not. The assertion also
    // guards notes[0] below.
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains("Sub-macro #2.bin")) << notes[0].toStdString();
}

} // namespace
