// The extraction window over a run folder: what it offers on opening, a run with its log, the
// folder handed to the desktop, and the password that appears nowhere.
#include "platform/machine_root.h"
#include "shell/orvex/loaded_project.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/source_extraction_form.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace orvex {
namespace {

// A file that can't be opened reads as empty, so a missing log shows up as a failed contains
// check.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(SourceExtractionForm, OfferExtractAndOpenTheFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Set before the first folder is asked for, so that the paths used below lie inside the
    // temporary folder.
    qputenv("ZEMLOR_ROOT", root.path().toUtf8());
    globals().chineseUI = false;
    globals().runFolder = platform::systemFolder() + "/Zemlor/Run1";
    ASSERT_TRUE(QDir().mkpath(globals().runFolder));
    // The window lists these names without their .bin ending, and the first one becomes the
    // offered target.
    for (const char *name : {"Line.DS6.bin", "Line.M.bin"}) {
        QFile file(globals().runFolder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name);
    }
    loadedProject().SuperPassword = project::SuperPassword({'P', 'a', 's', 's', 'w', 'o', 'r', 'd'});

    TExDS6Frm form;
    // Entered before show(), to prove that opening the window clears it.
    form.Edit2->setText("left over");
    form.show();
    EXPECT_EQ(form.Memo1->toPlainText(), "Line.DS6\nLine.M");
    EXPECT_EQ(form.Edit1->text(), "D:\\Line.DS6");
    EXPECT_TRUE(form.Edit2->text().isEmpty()) << "no password is left for the next person";
    EXPECT_EQ(form.Edit2->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.Edit2->maxLength(), 8);

    form.Edit2->setText("Password");
    // The extraction is finished when the call returns, so the log can be read straight away.
    form.BitBtn1Click();
    const QString log = form.Memo1->toPlainText();
    EXPECT_TRUE(log.endsWith("Begin to extract: Line.DS6\nExtract success!\n\nBegin to extract: Line.M\nExtract success!"))
        << log.toStdString();
    // Drive D: is the folder drive_d under the machine root, and the target D:\Line.DS6 gives a
    // folder named Line that receives the files.
    EXPECT_TRUE(QFile::exists(platform::machineRoot() + "/drive_d/Line/Line.M"));
    EXPECT_TRUE(readAll(platform::runtimeFolder() + "shell-open.log").contains(platform::machineRoot() + "/drive_d/Line"));
    EXPECT_FALSE(log.contains("Password"));

    // Differs from the right password only in its eighth and last character, so a shorter
    // comparison would let it through.
    form.Edit2->setText("Passwore");
    form.BitBtn1Click();
    EXPECT_TRUE(form.Memo1->toPlainText().endsWith("Source file super password error!"));

    // Password, run folder and environment variable are shared by the whole process and are put
    // back for the tests that follow.
    loadedProject().SuperPassword = project::SuperPassword();
    globals().runFolder.clear();
    qunsetenv("ZEMLOR_ROOT");
}

TEST(SourceExtractionForm, TheSaveDialogClosesOnlyOnATargetTheExtractionTakes)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    qputenv("ZEMLOR_ROOT", root.path().toUtf8());
    TExDS6Frm form;
    form.show();
    form.Edit1->setText("D:\\Line.DS6");

    // cleanPath resolves the "..", which leaves a path beside the temporary root rather than in
    // it.
    const QString outside = QDir::cleanPath(root.path() + "/../Line.DS6");
    const QString inside = platform::machineRoot() + "/drive_d/Mine.DS6";
    QString openedIn;
    bool stayedOpen = false;
    int step = 0;
    // Should the dialog never accept a target, it is rejected after 20 seconds, so the test fails
    // instead of hanging.
    QDeadlineTimer deadline(20000);
    // The dialog is modal: it is worked from inside its own loop, once it is there.
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, &form, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // The timer may fire before the dialog is up or after it has closed; such ticks do
        // nothing.
        if (dialog == nullptr) {
            return;
        }
        if (deadline.hasExpired()) {
            dialog->reject();
        } else if (step == 0) {
            openedIn = dialog->directory().absolutePath();
            // Typed as a whole path: the folder list does not even show it.
            auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(outside);
            // QFileDialog declares accept as protected, so it is called by name through the
            // meta-object system.
            QMetaObject::invokeMethod(dialog, "accept");
            step = 1;
        } else if (step == 1) {
            // Looked at one tick later, when the refused accept has run its course.
            stayedOpen = dialog->isVisible();
            dialog->findChild<QLineEdit *>("fileNameEdit")->setText(inside);
            QMetaObject::invokeMethod(dialog, "accept");
            step = 2;
        }
    });
    driver.start();
    // Does not return until the dialog closes; meanwhile the timer fires from the dialog's own
    // event loop.
    form.SpeedButton1->click();
    driver.stop();
    EXPECT_EQ(openedIn, platform::machineRoot() + "/drive_d") << "it opens where the offered target lies";
    EXPECT_TRUE(stayedOpen) << "a target outside the machine root is not taken";
    EXPECT_EQ(form.Edit1->text().toStdString(), inside.toStdString());
    EXPECT_FALSE(QFile::exists(outside));
    qunsetenv("ZEMLOR_ROOT");
}

} // namespace
} // namespace orvex
