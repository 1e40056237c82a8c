// The extraction window over a run folder: what it offers on opening, a run with its log, the
// folder handed to the desktop, and the password that appears nowhere.
#include "platform/machine_root.h"
#include "shell/orvex/loaded_project.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/source_extraction_form.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvex {
namespace {

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(SourceExtractionForm, OfferExtractAndOpenTheFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    qputenv("ZEMLOR_ROOT", root.path().toUtf8());
    globals().chineseUI = false;
    globals().runFolder = platform::systemFolder() + "/Zemlor/Run1";
    ASSERT_TRUE(QDir().mkpath(globals().runFolder));
    for (const char *name : {"Line.DS6.bin", "Line.M.bin"}) {
        QFile file(globals().runFolder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name);
    }
    loadedProject().SuperPassword = project::SuperPassword({'P', 'a', 's', 's', 'w', 'o', 'r', 'd'});

    TExDS6Frm form;
    form.Edit2->setText("left over");
    form.show();
    EXPECT_EQ(form.Memo1->toPlainText(), "Line.DS6\nLine.M");
    EXPECT_EQ(form.Edit1->text(), "D:\\Line.DS6");
    EXPECT_TRUE(form.Edit2->text().isEmpty()) << "no password is left for the next person";
    EXPECT_EQ(form.Edit2->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.Edit2->maxLength(), 8);

    form.Edit2->setText("Password");
    form.BitBtn1Click();
    const QString log = form.Memo1->toPlainText();
    EXPECT_TRUE(log.endsWith("Begin to extract: Line.DS6\nExtract success!\n\nBegin to extract: Line.M\nExtract success!"))
        << log.toStdString();
    EXPECT_TRUE(QFile::exists(platform::machineRoot() + "/drive_d/Line/Line.M"));
    EXPECT_TRUE(readAll(platform::runtimeFolder() + "shell-open.log").contains(platform::machineRoot() + "/drive_d/Line"));
    EXPECT_FALSE(log.contains("Password"));

    form.Edit2->setText("Passwore");
    form.BitBtn1Click();
    EXPECT_TRUE(form.Memo1->toPlainText().endsWith("Source file super password error!"));

    loadedProject().SuperPassword = project::SuperPassword();
    globals().runFolder.clear();
    qunsetenv("ZEMLOR_ROOT");
}

} // namespace
} // namespace orvex
