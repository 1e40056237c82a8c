// The project image a load builds: GUI.bin's size limits, the restored marker byte, a reload,
// and a GUI.bin that must end the load.
#include "tests/project_loading/package_folder.h"

#include "screen_model/project_constants.h"
#include "screen_model/screen_model.h"
#include "shell/loading/builtin_screens.h"
#include "shell/loading/project_files.h"
#include "shell/loading/project_image.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

namespace pb = project_builder;
using loading_test::writeMembers;

// Checks how GUI.bin becomes the project image, first from bytes in memory and then from a run
// folder on disk. The direct tests call AssembleProjectImage, which limits the size, restores the
// marker byte and puts the built-in screens behind the project. The folder tests change a good
// one-screen package, write out its members and call ReadProjectFiles, which gives the image,
// header and notes or an error text. A package has to be changed before it is written, as the
// loader sees only the files.
struct SizeCase {
    const char *name;
    size_t size;
    const char *refusal;   // nullptr: accepted
};

TEST(ProjectImage, GuiBinSizeLimits)
{
    const auto builtins = project::builtin::BuiltinScreenRecords();
    // The built-in screens share the image with GUI.bin, so the largest file accepted is the
    // capacity less their size.
    const size_t room = project::kProjectImageCapacity - builtins.size();
    // The cases sit on both sides of each limit: kHeaderSize is refused and kHeaderSize + 1
    // accepted, room is accepted and room + 1 refused.
    const SizeCase cases[] = {
        {"an empty file is refused", 0, "holds no screen record"},
        {"a file shorter than its header is refused", 100, "holds no screen record"},
        {"the header alone is refused", project::kHeaderSize, "holds no screen record"},
        {"one byte after the header is enough", project::kHeaderSize + 1, nullptr},
        {"a file that fills the image to its last byte", room, nullptr},
        {"one byte more than fits is refused", room + 1, "does not fit"},
        {"a file as large as the whole image is refused", project::kProjectImageCapacity, "does not fit"},
    };
    for (const SizeCase &c : cases) {
        // Zero bytes are enough, because assembly accepts or refuses these by size; the header's
        // values are judged in a later step.
        const std::vector<uint8_t> gui(c.size, 0);
        const auto image = project::AssembleProjectImage(gui, builtins, platform::Language::English);
        if (c.refusal) {
            ASSERT_FALSE(image.has_value()) << c.name;
            // Looks for a part of the message, so the words around it may change.
            EXPECT_NE(image.error().text.find(c.refusal), std::string::npos) << c.name << ": " << image.error().text;
        } else {
            ASSERT_TRUE(image.has_value()) << c.name << ": " << image.error().text;
            EXPECT_EQ(image->size(), c.size + builtins.size()) << c.name;
            EXPECT_LE(image->size(), project::kProjectImageCapacity) << c.name;
        }
    }
}

// Decodes the same bytes twice, without and with the restoring step, so that step alone explains
// why the screen is found.
TEST(ProjectImage, FirstScreenIsFoundOnlyAfterTheMarkerByteIsRestored)
{
    const pb::Project project = loading_test::oneScreenPackage().project;
    const std::vector<uint8_t> gui = pb::GuiBin(project);
    const auto builtins = project::builtin::BuiltinScreenRecords();
    auto model = std::make_unique<screen_model::ScreenModel>();

    std::vector<uint8_t> unrestored = gui;
    // Puts the built-in screens behind GUI.bin just as the loader does, leaving the marker byte as
    // the difference between the two images.
    unrestored.insert(unrestored.end(), builtins.begin(), builtins.end());
    EXPECT_FALSE(screen_model::DecodeScreen(*model, unrestored, 1, {}).has_value())
        << "GUI.bin as stored hides its first screen";

    const auto image = project::AssembleProjectImage(gui, builtins, platform::Language::English);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ((*image)[project::kMarkerOffsetByte], 0xEE);
    const auto decoded = screen_model::DecodeScreen(*model, *image, 1, {});
    ASSERT_TRUE(decoded.has_value());
    // The record of the first screen starts directly behind the header.
    EXPECT_EQ(decoded->recordOffset, project::kHeaderSize);
    EXPECT_EQ(decoded->elementsRead, 1);
}

// Restoring the marker adds an offset to a stored byte. If a load changed bytes that the next load
// uses again, the offset would be added twice and the second image would differ.
TEST(ProjectImage, AReloadReadsTheFileAfreshAndGivesTheSameImage)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const pb::ProjectPackage package = loading_test::oneScreenPackage();
    writeMembers(folder.path(), pb::Members(package));

    const auto first = project::ReadProjectFiles(folder.path(), platform::Language::English);
    const auto second = project::ReadProjectFiles(folder.path(), platform::Language::English);
    ASSERT_TRUE(first.has_value()) << first.error().text;
    ASSERT_TRUE(second.has_value()) << second.error().text;
    EXPECT_EQ(first->image, second->image) << "the marker offset is added once per load, not once per image";

    // The builder's view of a loaded image, with the loader's built-in screens behind it.
    std::vector<uint8_t> expected = pb::LoadedImage(package.project);
    const auto builtins = project::builtin::BuiltinScreenRecords();
    // The order matters: built-in screens come after the project's own, and the comparison below
    // is byte for byte.
    expected.insert(expected.end(), builtins.begin(), builtins.end());
    // Comparing the two loads would miss an error they share; this holds the first against an
    // image put together separately.
    EXPECT_EQ(first->image, expected);
}

// A fault is either a few header bytes changed in a good GUI.bin or a whole file of zeros. The
// part not used stays empty.
struct GuiBinFault {
    const char *name;
    // Pairs of header offset and the value written there.
    std::vector<std::pair<size_t, uint8_t>> pokes;
    std::optional<size_t> rawSize;   // a GUI.bin of zero bytes of this size in place of the built one
    // A part of the error text; for a changed header it names the offset of the byte at fault.
    const char *reason;
};

TEST(ProjectImage, AGuiBinThatCannotBeLoadedEndsTheLoadWithItsReason)
{
    // Several values are the first ones out of range, such as 16 where the screen size index may
    // reach 15, or 7 where the font table start may reach 6. Two cases need a second byte: byte 60
    // switches link 2 on and byte 71 the extended ID mode, and without them bytes 59 and 73 would
    // not stop the load.
    const GuiBinFault faults[] = {
        {"screen size index 16", {{4, 16}}, {}, "project header byte 4"},
        {"screen model byte 63 still indexes past the table", {{4, 63}}, {}, "project header byte 4"},
        {"start language 4", {{5, 4}}, {}, "project header byte 5"},
        {"link 1 protocol 26", {{12, 26}}, {}, "project header byte 12"},
        {"font table start 7", {{36, 7}}, {}, "project header byte 36"},
        {"link 2 protocol 255 with link 2 used", {{60, 1}, {59, 255}}, {}, "project header byte 59"},
        {"extended ID unit 16 in extended ID mode", {{71, 1}, {73, 16}}, {}, "project header byte 73"},
        {"three extra languages", {{102, 3}}, {}, "project header byte 102"},
        {"a GUI.bin cut inside its header", {}, 64, "holds no screen record"},
        {"a GUI.bin that is only its header", {}, 128, "holds no screen record"},
        {"a GUI.bin larger than the image", {}, project::kProjectImageCapacity, "does not fit"},
    };
    for (const GuiBinFault &f : faults) {
        // A new folder for each case, so no GUI.bin of an earlier case can be read.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        pb::ProjectPackage package = loading_test::oneScreenPackage();
        package.project.header.pokes = f.pokes;
        if (f.rawSize) {
            package.withGuiBin = false;
            package.extra.push_back({"GUI.bin", std::vector<uint8_t>(*f.rawSize, 0)});
        }
        writeMembers(folder.path(), pb::Members(package));
        const auto files = project::ReadProjectFiles(folder.path(), platform::Language::English);
        ASSERT_FALSE(files.has_value()) << f.name;
        EXPECT_NE(files.error().text.find(f.reason), std::string::npos) << f.name << ": " << files.error().text;
    }
}

// A project that leaves link 2 unused loads whatever its link-2 protocol byte says.
TEST(ProjectImage, AnUnusedLinkTwosProtocolByteDoesNotStopTheLoad)
{
    // 26 is refused as the protocol of link 1 and 255 as that of link 2 in use, so both would stop
    // the load if the byte were checked here.
    for (const uint8_t protocol : {26, 255}) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        pb::ProjectPackage package = loading_test::oneScreenPackage();
        package.project.header.pokes = {{60, 0}, {59, protocol}};
        writeMembers(folder.path(), pb::Members(package));
        const auto files = project::ReadProjectFiles(folder.path(), platform::Language::English);
        ASSERT_TRUE(files.has_value()) << "protocol " << int{protocol} << ": " << files.error().text;
        // Confirms that the 0 in byte 60 is what switched link 2 off.
        EXPECT_FALSE(files->header.link2Enabled);
    }
}

// Uses one folder twice: the first load has to fail for want of GUI.bin, and the second finds the
// member added under another spelling.
TEST(ProjectImage, MissingGuiBinEndsTheLoadAndOtherSpellingsAreFound)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    pb::ProjectPackage package = loading_test::oneScreenPackage();
    package.withGuiBin = false;
    writeMembers(folder.path(), pb::Members(package));
    const auto missing = project::ReadProjectFiles(folder.path(), platform::Language::English);
    ASSERT_FALSE(missing.has_value());
    EXPECT_NE(missing.error().text.find("GUI.bin is missing"), std::string::npos);

    package.extra.push_back({"gui.BIN", pb::GuiBin(package.project)});
    // withGuiBin is still false, so gui.BIN is the only candidate in the folder.
    writeMembers(folder.path(), pb::Members(package));
    EXPECT_TRUE(project::ReadProjectFiles(folder.path(), platform::Language::English).has_value()) << "member names are not case-sensitive";
}

// The reason a load fails, and a note on a member left out, are ours: they follow the interface
// language the load is given, Chinese and then English over the same folders.
TEST(ProjectImage, ReasonsAndNotesSpeakTheLanguageGiven)
{
    // One byte over the macro buffer, which is 1048576 bytes as the expected note says. The last
    // case takes it by reference and copies it into each package.
    std::vector<uint8_t> largeMacro(static_cast<size_t>(project::kMacroFileBufferSize) + 1, 0);
    const struct {
        const char *name;
        // Changes a good package in place before it is written out.
        std::function<void(pb::ProjectPackage &)> spoil;
        const char *chinese;
        const char *english;
    } faults[] = {
        {"no GUI.bin", [](pb::ProjectPackage &p) { p.withGuiBin = false; }, "工程中没有 GUI.bin", "GUI.bin is missing from the project"},
        {"a GUI.bin that is only its header",
         [](pb::ProjectPackage &p) {
             p.withGuiBin = false;
             p.extra.push_back({"GUI.bin", std::vector<uint8_t>(128, 0)});
         },
         "128 字节的 GUI.bin 在文件头之后没有画面记录", "GUI.bin of 128 bytes holds no screen record after its header"},
        {"a GUI.bin larger than the image",
         [](pb::ProjectPackage &p) {
             p.withGuiBin = false;
             p.extra.push_back({"GUI.bin", std::vector<uint8_t>(project::kProjectImageCapacity, 0)});
         },
         "GUI.bin 放不进工程映像", "GUI.bin does not fit into the project image"},
        {"screen size index 16", [](pb::ProjectPackage &p) { p.project.header.pokes = {{4, 16}}; },
         "工程文件头第 4 字节: 画面尺寸序号超出表格", "project header byte 4: screen size index past the table"},
        {"three extra languages", [](pb::ProjectPackage &p) { p.project.header.pokes = {{102, 3}}; },
         "工程文件头第 102 字节: 附加工程语言多于两种", "project header byte 102: more than two extra project languages"},
        {"a macro file larger than the macro buffer", [&](pb::ProjectPackage &p) { p.extra.push_back({"Sub-macro #2.bin", largeMacro}); },
         "Sub-macro #2.bin 大于 1048576 字节", "Sub-macro #2.bin is larger than 1048576 bytes"},
    };
    for (const platform::Language language : {platform::Language::Chinese, platform::Language::English}) {
        const bool chinese = language == platform::Language::Chinese;
        for (const auto &f : faults) {
            SCOPED_TRACE(std::string(f.name) + (chinese ? " (Chinese)" : " (English)"));
            QTemporaryDir folder;
            ASSERT_TRUE(folder.isValid());
            pb::ProjectPackage package = loading_test::oneScreenPackage();
            f.spoil(package);
            writeMembers(folder.path(), pb::Members(package));
            const auto files = project::ReadProjectFiles(folder.path(), language);
            // An oversized macro file does not stop the load, so its text is in the notes; the
            // other faults fail and speak through the error. Taking whichever applies lets one
            // comparison serve both kinds.
            const QString said = files ? files->notes.join('\n') : QString::fromStdString(files.error().text);
            // Compares the whole text, so a further note or a sentence in the wrong language fails
            // too.
            EXPECT_EQ(said, QString::fromUtf8(chinese ? f.chinese : f.english));
        }
    }
}

// Sends values from the builder through the bytes on disk to the loader, so a field that the two
// place at different offsets shows up.
TEST(ProjectImage, HeaderFieldsTheBuilderWritesAreTheOnesTheLoaderReads)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    pb::ProjectPackage package = loading_test::oneScreenPackage();
    // A reference, so the settings below reach the package that is written out.
    pb::Header &h = package.project.header;
    // With 15 the size is read back from the width and height written in the header, 800 by 480.
    h.screenModel = 15;
    h.width15 = 800;
    h.height15 = 480;
    h.startLanguage = 2;
    // Three different bytes, so a swapped byte order would show; 0x1234 below does the same for
    // two.
    h.hotColor = 0x123456;
    // Exactly eight characters, the length read back below.
    h.superPassword = "Secret12";
    // The values differ from one another, so two fields swapped between builder and loader would
    // be noticed.
    h.link2 = {.parity = 2, .dataBits = 3, .stopBits = 1, .protocol = 13};
    h.alarmAddress = 0x1234;
    h.fontStyles[14] = 0x31;
    package.project.startScreen = 9;
    package.project.extraLanguageCount = 2;
    writeMembers(folder.path(), pb::Members(package));

    const auto files = project::ReadProjectFiles(folder.path(), platform::Language::English);
    ASSERT_TRUE(files.has_value()) << files.error().text;
    const project::ProjectHeader &r = files->header;
    EXPECT_EQ(r.screenSize().width, 800);
    EXPECT_EQ(r.screenSize().height, 480);
    EXPECT_EQ(r.startLanguage, 2);
    EXPECT_EQ(r.hotColor, 0x123456u);
    // The length is given, so the comparison does not depend on a closing zero byte.
    EXPECT_EQ(std::string(r.superPassword.data(), 8), "Secret12");
    EXPECT_EQ(r.link2.parity, 2);
    EXPECT_EQ(r.link2.dataBits, 3);
    EXPECT_EQ(r.link2.protocol, 13);
    EXPECT_EQ(r.alarmAddress, 0x1234);
    EXPECT_EQ(r.fontStyles[14], 0x31);
    EXPECT_EQ(r.startScreen, 9);
    EXPECT_EQ(r.extraLanguageCount, 2);
}

} // namespace
