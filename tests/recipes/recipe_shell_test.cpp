// The main window's recipe work over real files: Extend.bin and RECIPE.bin after a load, the
// recipe system functions and the recent events of damaged files.
#include "platform/machine_root.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/orvex/recent_events.h"
#include "shell/orvex/recipe_runtime.h"
#include "shell/recipes/recipe_file.h"
#include "shell/registers/system_registers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using registers::kInternalArea;

// Runs the real forms over a temporary root. The recipe runtime, the globals and the word image
// are shared by the whole process, so SetUp puts them back to a known state before each test.
class RecipeShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The variables are set before createForms, so that whatever the forms look up while they
        // are built already points into the temporary folder.
        qputenv("ZEMLOR_ROOT", dir_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (dir_.path() + "/config").toUtf8());
        qputenv("ZEMLOR_MESSAGE_LOG", messageLog().toUtf8());
        orvex::createForms(1);
        form = orvex::forms().MainForm;
        orvex::globals().startMode = 0;
        orvex::globals().runFolder = dir_.path() + "/run";
        QDir().mkpath(orvex::globals().runFolder);
        QDir().mkpath(platform::programFolder());
        // Settings and the loaded recipe number would otherwise carry over from the test before.
        orvex::recipeRuntime() = {};
        // Area 1 holds the control word, the recipe number and the current values; 7 holds the
        // stored values and 15 the names. A leftover word in them could satisfy or break a later
        // check.
        for (int area : {1, 7, 15}) {
            std::vector<uint16_t> zeros(registers::kWordsPerArea);
            orvex::wordImage().writeBlock(area, 0, zeros);
        }
    }
    void TearDown() override
    {
        // The forms go first, while the variables still name the temporary folder.
        orvex::destroyForms();
        for (const char *name : {"ZEMLOR_ROOT", "XDG_CONFIG_HOME", "ZEMLOR_MESSAGE_LOG"})
            qunsetenv(name);
    }

    QString messageLog() const { return dir_.path() + "/messages.log"; }
    // ASSERT_TRUE returns from this function alone: if the file cannot be opened the failure is
    // recorded, but the calling test goes on.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The settings start at byte 192 and take 10 bytes, so a file needs 202 bytes to hold them; a
    // shorter one is all zeros. The default name is in capitals, so a load has to find it whatever
    // its spelling.
    void writeExtend(int size, const QString &name = QStringLiteral("EXTEND.BIN"))
    {
        QByteArray bytes(size, '\0');
        const char settings[] = {
            0x01,                 // recipes on
            0x02,                 // download the current recipe after each load
            0x0A, 0x00,           // 10 words per recipe
            0x05, 0x00,           // 5 recipes
            0x00, 0x00,           // one register per value
            0x01,                 // download allowed
            0x00,                 // upload refused
        };
        if (size >= 202)
            bytes.replace(192, sizeof settings, settings, sizeof settings);
        write(orvex::globals().runFolder + "/" + name, bytes);
    }
    std::vector<QString> events() const
    {
        std::vector<QString> out;
        for (const auto &e : orvex::forms().OccurrenceFrm->events())
            out.push_back(e.text);
        return out;
    }
    uint16_t w(int area, int address) const { return orvex::wordImage().read(area, address); }

    QTemporaryDir dir_;
    orvex::TMainForm *form = nullptr;
};

TEST_F(RecipeShellTest, ALoadReadsTheSettingsAndTheStoreAndRequestsTheStartDownload)
{
    // The file is made from a separate image, so 321 can reach area 7 of the shared one through
    // the load alone. With 10 words per recipe, recipe 2 starts at 2 * 10 = 20.
    auto source = std::make_unique<registers::WordImage>();
    source->write(7, 20, 321);                 // recipe 2's first value
    const auto file = recipes::RecipeFileBytes(*source);
    write(orvex::recipeFilePath(), QByteArray(reinterpret_cast<const char *>(file.data()), static_cast<qsizetype>(file.size())));
    writeExtend(508);

    // The timer's handler is called directly, so the test does not have to wait for the delay.
    form->ExtendSendDlyTimer();
    const recipes::RecipeSettings &s = orvex::recipeRuntime().RecipeSettings;
    EXPECT_EQ(s.wordsPerRecipe, 10) << "Extend.bin found in another spelling";
    EXPECT_EQ(w(7, 20), 321);
    // Bit 0 requests a download. It is set because the mode's low nibble is 2 and the settings
    // allow downloads.
    EXPECT_EQ(w(kInternalArea, registers::kRecipeControl) & 1, 1);
    for (const QString &event : events())
        EXPECT_FALSE(event.contains(QStringLiteral("RECIPE")) || event.contains(QStringLiteral("Extend"))) << event.toStdString();

    orvex::wordImage().write(kInternalArea, registers::kRecipeNumber, 2);
    form->RecipeTick();
    EXPECT_EQ(w(kInternalArea, registers::kRecipeValues), 321) << "the store was reloaded after the read";
}

TEST_F(RecipeShellTest, DamagedFilesKeepWhatWasThereAndAddAnEvent)
{
    // The 55 here and the 3 below differ both from zero and from what the files hold, so a reset
    // and a partial load would each show.
    orvex::wordImage().write(7, 0, 55);
    orvex::recipeRuntime().RecipeSettings.wordsPerRecipe = 3;
    write(orvex::recipeFilePath(), QByteArray(100, '\x7F'));
    // At 300 bytes the file does contain the settings block, with 10 words per recipe, but it is
    // short of the required 508. Taking the block anyway would turn the 3 into 10.
    writeExtend(300);
    form->ExtendSendDlyTimer();
    EXPECT_EQ(orvex::recipeRuntime().RecipeSettings.wordsPerRecipe, 3) << "a short Extend.bin changes nothing";
    EXPECT_EQ(w(7, 0), 55) << "a short RECIPE.bin is not applied";
    const auto list = events();
    // The event for Extend.bin comes before the one for RECIPE.bin. The last two entries are
    // looked at, so earlier events from other sources do no harm.
    ASSERT_GE(list.size(), 2u);
    EXPECT_TRUE(list[list.size() - 2].contains(QStringLiteral("Extend.bin")));
    EXPECT_EQ(list.back(), QStringLiteral("RECIPE Loading Failed!"));
    EXPECT_EQ(orvex::recipeRuntime().transfers.LoadedRecipe, 0);
}

TEST_F(RecipeShellTest, SystemFunctionsOfTheRecipes)
{
    writeExtend(508);
    form->ExtendSendDlyTimer();
    // The load has just requested the start download; with the word cleared, the bits seen below
    // come from the functions.
    orvex::wordImage().write(kInternalArea, registers::kRecipeControl, 0);

    // Function 32 requests an upload and 31 a download; 35 steps to the next recipe, 34 to the
    // previous one, and 33 saves the current one.
    form->RecipeFunction(32);
    EXPECT_EQ(w(kInternalArea, registers::kRecipeControl), 0) << "upload refused by the settings";
    form->RecipeFunction(31);
    EXPECT_EQ(w(kInternalArea, registers::kRecipeControl), 1);
    form->RecipeFunction(35);
    form->RecipeFunction(35);
    EXPECT_EQ(w(kInternalArea, registers::kRecipeNumber), 2);
    form->RecipeFunction(34);
    EXPECT_EQ(w(kInternalArea, registers::kRecipeNumber), 1);

    // Recipe 1 is selected now, so its first value goes to word 1 * 10 = 10 of area 7.
    orvex::wordImage().write(kInternalArea, registers::kRecipeValues, 4242);
    form->RecipeFunction(33);
    EXPECT_EQ(w(7, 10), 4242);
    QFile saved(orvex::recipeFilePath());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    ASSERT_EQ(bytes.size(), static_cast<qsizetype>(recipes::kRecipeFileBytes));
    // Word 10 lies at bytes 20 and 21 of the file, low byte first: 4242 is 0x1092, so byte 20 is
    // 0x92.
    EXPECT_EQ(static_cast<uint8_t>(bytes[20]), 4242 & 0xFF);
    QFile log(messageLog());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The expected text goes through uiText, so the check follows the language that is set.
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(orvex::uiText(QStringLiteral("配方保存成功!"), QStringLiteral("RECIPE saved successfully!"))));

    orvex::recipeRuntime().RecipeSettings.on = 0;
    form->RecipeFunction(35);
    EXPECT_EQ(w(kInternalArea, registers::kRecipeNumber), 1) << "recipes off: the functions do nothing";
}

} // namespace
