// The database dialog as an operator meets it: it needs a login, backs a table's file up, asks
// before overwriting, restores with its warning and tells the record-buffer window the new count,
// and refuses a wrong file with the old one kept.
#include "platform/machine_root.h"
#include "records/export_request/export_request.h"
#include "records/record_file/record_file_writer.h"
#include "shell/orvex/annal_buffer_form.h"
#include "shell/orvex/db_backup_form.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/orvex_globals.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvex {
namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
}

QStringList linesOf(const QString &path)
{
    return QString::fromUtf8(bytesOf(path)).split('\n', Qt::SkipEmptyParts);
}

TEST(DbBackupForm, BackupRestoreAndRefusalsInOneSession)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    qputenv("ZEMLOR_ROOT", root.path().toUtf8());
    qputenv("ZEMLOR_MESSAGE_LOG", (root.path() + "/messages.log").toUtf8());
    qputenv("ZEMLOR_EVENT_LOG", (root.path() + "/events.log").toUtf8());
    // The boxes in order: no login, backup done, no database for restore and backup, overwrite
    // refused, restore asked and done, wrong file asked and failed, no database.
    qputenv("ZEMLOR_MESSAGE_ANSWERS", "Ok,Ok,Ok,Ok,No,Yes,Ok,Yes,Ok,Ok");
    globals().chineseUI = false;
    globals().currentAccessLevel = 255;
    globals().dataFolder = platform::programFolder() + "RunDat/";
    QDir().mkpath(globals().dataFolder);
    QDir().mkpath(root.path() + "/usb");
    const QString buffer = globals().dataFolder + "Buffer1.db";
    const QString saved = root.path() + "/usb/saved.db";
    const records::RecordTime now{2024, 1, 31, 8, 5, 9};
    for (uint16_t i = 0; i < 4; ++i)
        ASSERT_TRUE(records::appendBufferRecord(buffer.toStdString(), now, {i}));
    ASSERT_TRUE(records::appendAlarmRecord((globals().dataFolder + "Alarm.db").toStdString(), now, 1, u"x"));
    TAnnalBufferFrm annal;
    forms().AnnalBufferFrm = &annal;
    annal.show();
    globals().DbBuckupText =
        records::tableDescriptionText({11, records::TableData::RecordBuffer, buffer, 1, {}});

    TDbBuckupFrm dialog;
    QString target = saved;
    QString source;
    dialog.chooseBackupTarget = [&] { return target; };
    dialog.chooseRestoreSource = [&] { return source; };
    dialog.show();
    EXPECT_EQ(dialog.databasePath(), buffer) << "the record file of the table's description";
    dialog.SpeedButton2->click();
    EXPECT_FALSE(QFile::exists(saved)) << "nobody logged in";

    globals().currentAccessLevel = 1;
    dialog.SpeedButton2->click();
    EXPECT_EQ(bytesOf(saved), bytesOf(buffer));
    EXPECT_FALSE(dialog.isVisible()) << "a backup that ran closes the dialog";
    EXPECT_EQ(dialog.ProgressBar1->value(), 100);

    // The buffer goes on. A recipe table names no file: the dialog forgets the buffer's, and
    // neither command touches it.
    ASSERT_TRUE(records::appendBufferRecord(buffer.toStdString(), now, {7}));
    const QByteArray firstBackup = bytesOf(saved);
    const QByteArray grown = bytesOf(buffer);
    globals().DbBuckupText = "5\r\n";
    dialog.show();
    EXPECT_EQ(dialog.databasePath(), QString());
    source = saved;
    dialog.SpeedButton1->click();
    dialog.SpeedButton2->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(bytesOf(buffer), grown) << "no restore over the last table's file";
    EXPECT_EQ(bytesOf(saved), firstBackup);

    // Back at the buffer's table, a second backup onto the same file is answered No.
    globals().DbBuckupText = records::tableDescriptionText({11, records::TableData::RecordBuffer, buffer, 1, {}});
    dialog.hide();
    dialog.show();
    EXPECT_EQ(dialog.databasePath(), buffer);
    EXPECT_EQ(dialog.ProgressBar1->value(), 0);
    dialog.SpeedButton2->click();
    EXPECT_TRUE(dialog.isVisible()) << "No leaves the dialog open";
    EXPECT_EQ(bytesOf(saved), firstBackup);

    // Restore the saved state; the record-buffer window counts the restored file.
    dialog.SpeedButton1->click();
    EXPECT_EQ(bytesOf(buffer), firstBackup);
    EXPECT_FALSE(dialog.isVisible());
    const auto panels = annal.StatusBar1->findChildren<QLabel *>();
    ASSERT_FALSE(panels.isEmpty());
    EXPECT_EQ(panels.front()->text(), "Rec1:4");

    // An alarm history is no record buffer: refused, the buffer as it was.
    source = globals().dataFolder + "Alarm.db";
    dialog.show();
    dialog.SpeedButton1->click();
    EXPECT_EQ(bytesOf(buffer), firstBackup);
    EXPECT_TRUE(QDir(globals().dataFolder).entryList({".*"}, QDir::Files | QDir::Hidden).isEmpty())
        << "no temporary copy is left behind";

    TDbBuckupFrm fresh;
    fresh.chooseBackupTarget = [&] { return target; };
    globals().DbBuckupText.clear();
    fresh.show();
    fresh.SpeedButton2->click();

    // The marker names a drive path: it lies under the machine root, as every Windows path does.
    TDbBuckupFrm marked;
    globals().DbBuckupText = "FileName:C:\\Data\\Buffer1.db;";
    marked.show();
    EXPECT_EQ(marked.databasePath(), platform::machineRoot() + "/drive_c/Data/Buffer1.db");
    marked.hide();

    const QStringList boxes = linesOf(root.path() + "/messages.log");
    ASSERT_EQ(boxes.size(), 10);
    EXPECT_TRUE(boxes[0].contains("text=The administrator has not logged in, can not operate!")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[1].startsWith("caption=Backup data | text=Database backup success!")) << boxes[1].toStdString();
    EXPECT_TRUE(boxes[2].contains("text=This table has no database file!")) << boxes[2].toStdString();
    EXPECT_TRUE(boxes[3].contains("text=This table has no database file!")) << boxes[3].toStdString();
    EXPECT_TRUE(boxes[4].startsWith("caption=Save option | text=The database exists the same overwrite?"));
    EXPECT_TRUE(boxes[5].startsWith("caption=Determine Reduction"));
    EXPECT_TRUE(boxes[6].startsWith("caption=Restore data | text=Database restore success!"));
    EXPECT_TRUE(boxes[8].startsWith("caption=Read the error | text=Warning: database restore failed!"));
    EXPECT_TRUE(boxes[8].contains("no record buffer file")) << "the box says why: " << boxes[8].toStdString();
    EXPECT_TRUE(boxes[9].contains("text=This table has no database file!")) << boxes[9].toStdString();
    const QStringList events = linesOf(root.path() + "/events.log");
    ASSERT_FALSE(events.isEmpty());
    EXPECT_TRUE(events.back().contains("Database restore failed:")) << events.back().toStdString();
    EXPECT_TRUE(events.back().contains("no record buffer file")) << events.back().toStdString();

    forms().AnnalBufferFrm = nullptr;
    for (const char *name : {"ZEMLOR_MESSAGE_LOG", "ZEMLOR_MESSAGE_ANSWERS", "ZEMLOR_EVENT_LOG", "ZEMLOR_ROOT"})
        qunsetenv(name);
}

// The box's caption and first line stay as they are in both interface languages; the reason after
// them, and the recent event, follow the interface language at each refusal.
TEST(DbBackupForm, ARefusedRestoreSaysWhyInTheInterfaceLanguage)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    qputenv("ZEMLOR_ROOT", root.path().toUtf8());
    qputenv("ZEMLOR_MESSAGE_LOG", (root.path() + "/messages.log").toUtf8());
    qputenv("ZEMLOR_EVENT_LOG", (root.path() + "/events.log").toUtf8());
    // Each round: the restore question answered Yes, then the failure box.
    qputenv("ZEMLOR_MESSAGE_ANSWERS", "Yes,Ok,Yes,Ok,Yes,Ok");
    globals().currentAccessLevel = 1;
    globals().dataFolder = platform::programFolder() + "RunDat/";
    QDir().mkpath(globals().dataFolder);
    const QString buffer = globals().dataFolder + "Buffer1.db";
    const records::RecordTime now{2024, 1, 31, 8, 5, 9};
    ASSERT_TRUE(records::appendBufferRecord(buffer.toStdString(), now, {1}));
    ASSERT_TRUE(records::appendAlarmRecord((globals().dataFolder + "Alarm.db").toStdString(), now, 1, u"x"));
    globals().DbBuckupText = records::tableDescriptionText({11, records::TableData::RecordBuffer, buffer, 1, {}});
    const QByteArray before = bytesOf(buffer);

    TDbBuckupFrm dialog;
    const QString source = globals().dataFolder + "Alarm.db";
    dialog.chooseRestoreSource = [&] { return source; };
    const struct {
        bool chineseUI;
        const char *event;
        const char *reason;
        const char *otherReason;
    } steps[] = {
        {true, "数据库还原失败: ", " 不是记录缓冲文件: ", "no record buffer file"},
        {false, "Database restore failed: ", " is no record buffer file: ", "不是记录缓冲文件"},
        {true, "数据库还原失败: ", " 不是记录缓冲文件: ", "no record buffer file"},
    };
    for (size_t k = 0; k < std::size(steps); ++k) {
        SCOPED_TRACE(steps[k].event);
        globals().chineseUI = steps[k].chineseUI;
        dialog.show();
        dialog.SpeedButton1->click();
        EXPECT_EQ(bytesOf(buffer), before);
        const QStringList boxes = linesOf(root.path() + "/messages.log");
        ASSERT_EQ(boxes.size(), static_cast<qsizetype>(2 * (k + 1)));
        const QString box = boxes.back();
        EXPECT_TRUE(box.startsWith("caption=Read the error | text=Warning: database restore failed!\\n" + source +
                                   QString::fromUtf8(steps[k].reason)))
            << box.toStdString();
        EXPECT_FALSE(box.contains(QString::fromUtf8(steps[k].otherReason))) << box.toStdString();
        const QStringList events = linesOf(root.path() + "/events.log");
        ASSERT_EQ(events.size(), static_cast<qsizetype>(k + 1));
        EXPECT_TRUE(events.back().contains(QString::fromUtf8(steps[k].event) + source + QString::fromUtf8(steps[k].reason)))
            << events.back().toStdString();
    }

    globals().chineseUI = false;
    for (const char *name : {"ZEMLOR_MESSAGE_LOG", "ZEMLOR_MESSAGE_ANSWERS", "ZEMLOR_EVENT_LOG", "ZEMLOR_ROOT"})
        qunsetenv(name);
}

} // namespace
} // namespace orvex
