// The screen-image commands: scheme B saved as a bitmap that reads back and copied to the
// clipboard, scheme A never silent, and nothing taken without a screen.
#include "tests/main_commands/command_fixture.h"

#include "platform/clipboard.h"
#include "screen_runtime/screen_window/display.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace {

using command_fixture::MainWindowCommands;

// Each test triggers a main-form action by its object name and then looks at what that left
// behind: a file, the clipboard image or the message log. The save command opens a modal dialog,
// so saveAs has to be called before the trigger; its answer waits in the event queue until the
// dialog is up. What the dialog offered is kept in offered_ for the test to compare afterwards.
// showScreen comes first wherever a picture is expected, and the one test that leaves it out
// expects a refusal.
class ScreenImages : public MainWindowCommands {
protected:
    void SetUp() override
    {
        // The clipboard can outlive a test, and an image left there would be read as a fresh copy
        // by the tests that ask whether it is null.
        MainWindowCommands::SetUp();
        platform::clearClipboard();
    }

    // Answers the save dialog with the path once it is open, noting what it offered.
    void saveAs(const QString &path)
    {
        // The path is captured by value because the lambda runs after saveAs has returned. With
        // form as context, the call is dropped if the form goes first.
        QTimer::singleShot(0, form, [this, path] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            // Read before selectFile, which would replace the file name the command proposed.
            offered_ = {dialog->windowTitle(), dialog->nameFilters().join("|"), dialog->defaultSuffix(),
                        dialog->selectedFiles().value(0)};
            dialog->selectFile(path);
            // QFileDialog declares accept protected, so it is called through QDialog, where it is
            // public; being virtual, it still runs the file dialog's version.
            static_cast<QDialog *>(dialog)->accept();   // its own accept checks the name
        });
    }

    struct Offered {
        QString title, filters, suffix, file;
    } offered_;
};

TEST_F(ScreenImages, SchemeBIsSavedAsAReadableBitmap)
{
    showScreen();
    const QString path = dir_.path() + "/shot.bmp";
    saveAs(path);
    action("N17")->trigger();
    EXPECT_EQ(offered_.title, QStringLiteral("Output graphics format for BMP"));
    EXPECT_EQ(offered_.filters, QStringLiteral("Bitmap(*.bmp)|ALL(*.*)"));
    EXPECT_EQ(offered_.suffix, QStringLiteral("bmp"));
    EXPECT_TRUE(offered_.file.contains("/1# Window")) << offered_.file.toStdString();
    ASSERT_TRUE(QFile::exists(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(2), QByteArray("BM")) << "a Windows bitmap";
    file.close();
    const QImage image(path, "BMP");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), form->CurrentDisplay()->size());
}

TEST_F(ScreenImages, AnyNameStillGetsABitmap)
{
    showScreen();
    // The name already has a suffix, so the default bmp is not appended: the file stays shot.png
    // and its content is still a bitmap.
    const QString path = dir_.path() + "/shot.png";
    saveAs(path);
    action("N17")->trigger();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(2), QByteArray("BM"));
}

TEST_F(ScreenImages, SchemeBIsCopiedToTheClipboard)
{
    showScreen();
    action("N18")->trigger();
    EXPECT_TRUE(messages().contains("Picture is copied to clipboard")) << messages().toStdString();
    EXPECT_EQ(platform::clipboardImage().size(), form->CurrentDisplay()->size());
}

TEST_F(ScreenImages, SchemeAEitherCopiesOrSaysItCannot)
{
    showScreen();
    action("N16")->trigger();
    // Both outcomes pass, but the message has to agree with the clipboard: an image goes with the
    // first text only, no image with the second only.
    const bool copied = !platform::clipboardImage().isNull();
    EXPECT_EQ(messages().contains("Picture is copied to clipboard"), copied);
    EXPECT_EQ(messages().contains("The screen image could not be taken!"), !copied) << messages().toStdString();
}

TEST_F(ScreenImages, WithoutAScreenNothingIsTaken)
{
    for (const char *item : {"N15", "N16", "N17", "N18", "ImageButton"}) {
        // The log is removed before each item, so the message found must come from this item and
        // not from the one before.
        QFile::remove(messageLog());
        action(item)->trigger();
        EXPECT_TRUE(messages().contains("No screen is shown!")) << item;
        EXPECT_TRUE(platform::clipboardImage().isNull()) << item;
    }
}

TEST_F(ScreenImages, UnwritablePlaceIsReported)
{
    showScreen();
    // The parent folder is never created, so the write has to fail although the dialog accepted
    // the name.
    const QString path = dir_.path() + "/missing-folder/shot.bmp";
    saveAs(path);
    action("N17")->trigger();
    EXPECT_FALSE(QFile::exists(path));
    // The dialog answers with the absolute path, the test folder may be relative.
    EXPECT_TRUE(messages().contains(QRegularExpression("The screen image could not be saved: /.*/missing-folder/shot.bmp \\(")))
        << messages().toStdString();
}

} // namespace
