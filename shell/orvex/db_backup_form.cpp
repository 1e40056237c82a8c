/*
 * Copies a table's record database out to a chosen file, or a chosen file back over it. Each
 * showing works out the database path from the global description text and keeps it in a hidden
 * label, from which both buttons read it. Both handlers then run the same chain: login and path
 * check, file choice, question, the library's copy with a progress callback, a message, and
 * closing. A restore also passes the new record count to the open tables.
 */
#include "shell/orvex/db_backup_form.h"

#include "platform/machine_root.h"
#include "platform/message_box.h"
#include "records/db_backup/db_backup.h"
#include "shell/orvex/annal_buffer_form.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/recent_events.h"
#include "shell/orvex/user_form_support.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace orvex {

namespace {

// Marks "no database". The constructor and FormShow write it and databasePath compares against it,
// so all three must use this one constant.
const QString kNoPath = QStringLiteral("Label1");

QString reason(const records::BackupError &error)
{
    return uiText(QString::fromStdString(error.chineseText), QString::fromStdString(error.text));
}

// Returns an empty string both on cancel and when nothing was selected; the handlers take either
// as "stop, change nothing".
QString fileDialog(QWidget *parent, const QString &title, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, title, QString(), QStringLiteral("Access(*.db)"));
    dialog.setAcceptMode(mode);
    // A restore can only read a file that is there, while a backup must also accept a name that
    // does not exist yet.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // A name typed without a suffix gets "db", so the exists check in SpeedButton2Click looks at
    // the name the copy will use.
    dialog.setDefaultSuffix(QStringLiteral("db"));
    // The overwrite question is the dialog's own ("存在数据库重名，是否覆盖？").
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

// Goes through Qt's file-name encoding, so that names with Chinese characters reach the library in
// the bytes Qt itself uses for files.
std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

TDbBuckupFrm::TDbBuckupFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DbBuckupFrm"));
    setProperty("formClass", QStringLiteral("TDbBuckupFrm"));
    setWindowTitle(QStringLiteral("数据库管理"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(kNoPath, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Never meant to be seen: the label serves as storage for the path between FormShow and the
    // button handlers.
    Label1->hide();
    layout->addWidget(Label1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    // The gauge is handed the bar's pointer, so the bar has to be created first.
    copyGauge_ = std::make_unique<platform::PacedGauge>(ProgressBar1);
    layout->addWidget(ProgressBar1);
    auto *buttons = new QHBoxLayout;
    SpeedButton2 = new QPushButton(QStringLiteral("数据库备份"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    // Without this, Enter in the dialog could press a button nobody chose; the same holds for the
    // restore button.
    SpeedButton2->setAutoDefault(false);
    connect(SpeedButton2, &QPushButton::clicked, this, &TDbBuckupFrm::SpeedButton2Click);
    SpeedButton1 = new QPushButton(QStringLiteral("数据库还原"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoDefault(false);
    connect(SpeedButton1, &QPushButton::clicked, this, &TDbBuckupFrm::SpeedButton1Click);
    buttons->addWidget(SpeedButton2);
    buttons->addWidget(SpeedButton1);
    layout->addLayout(buttons);
    // Kept as replaceable members rather than called directly, so the handlers can run without a
    // real file dialog. Both lambdas capture this dialog as their parent.
    chooseBackupTarget = [this] { return fileDialog(this, QStringLiteral("请输入要保存的文件名"), QFileDialog::AcceptSave); };
    chooseRestoreSource = [this] { return fileDialog(this, QStringLiteral("请输入要读取的文件名"), QFileDialog::AcceptOpen); };
}

void TDbBuckupFrm::showEvent(QShowEvent *event)
{
    // Runs on showing, not in the constructor: the dialog is created once and reused, and the
    // table it is opened for can change in between.
    FormShow();
    QDialog::showEvent(event);
}

void TDbBuckupFrm::FormShow()
{
    ProgressBar1->setValue(0);
    // A table that names no database (a recipe table) leaves the dialog without one: keeping the
    // last table's file would let a restore overwrite another table's buffer.
    // A drive path ("C:\Data\Buffer1.db") names its place under the machine root.
    const auto path = records::databasePathOfDescription(globals().DbBuckupText.toStdString());
    Label1->setText(path ? platform::windowsPath(QString::fromStdString(*path)) : kNoPath);
}

QString TDbBuckupFrm::databasePath() const
{
    // Turns the marker back into an empty string, so callers need only test isEmpty().
    return Label1->text() == kNoPath ? QString() : Label1->text();
}

// Copying a table's database away or over it is clearing-strength work: it needs a login.
bool TDbBuckupFrm::mayWork()
{
    // The login comes first, so a user who is not logged in never gets as far as the
    // missing-database message.
    if (!requireLogin(this))
        return false;
    if (databasePath().isEmpty()) {
        platform::showMessage(this, QStringLiteral("Orvex"),
                              uiText(QStringLiteral("该表没有数据库文件!"), QStringLiteral("This table has no database file!")),
                              platform::MsgIcon::Warning);
        return false;
    }
    return true;
}

void TDbBuckupFrm::SpeedButton2Click()
{
    if (!mayWork())
        return;
    // A chooser that was never set counts as a cancelled one.
    const QString target = chooseBackupTarget ? chooseBackupTarget() : QString();
    if (target.isEmpty())
        return;
    // A new name goes straight to the copy; only an existing file brings up the question, and any
    // answer but yes leaves that file untouched.
    if (QFileInfo::exists(target) &&
        !platform::askYesNo(this, uiText(QStringLiteral("存盘选项"), QStringLiteral("Save option")),
                            uiText(QStringLiteral("存在数据库重名，是否覆盖？"),
                                   QStringLiteral("The database exists the same overwrite?"))))
        return;
    const auto done = records::backupDatabase(fsPath(databasePath()), fsPath(target), fsPath(globals().dataFolder), progress());
    if (done) {
        // Filled directly on success, whatever step the paced gauge showed last.
        ProgressBar1->setValue(100);
        platform::showMessage(this, uiText(QStringLiteral("备份数据"), QStringLiteral("Backup data")),
                              uiText(QStringLiteral("数据库备份成功！"), QStringLiteral("Database backup success!")));
    } else {
        const QString why = reason(done.error());
        addRecentEvent(uiText(QStringLiteral("数据库备份失败: "), QStringLiteral("Database backup failed: ")) + why);
        // The operator reads why where he looks, not only in the recent events.
        platform::showMessage(this, QStringLiteral("Saving error"), QStringLiteral("Warning: database backup failed!\n") + why,
                              platform::MsgIcon::Warning);
    }
    // Closes after success and failure alike. The early returns above leave the dialog open for
    // another try.
    accept();
}

void TDbBuckupFrm::SpeedButton1Click()
{
    if (!mayWork())
        return;
    const QString source = chooseRestoreSource ? chooseRestoreSource() : QString();
    if (source.isEmpty())
        return;
    // Asked without looking at the target first, unlike the backup, because a restore replaces the
    // table's own data.
    if (!platform::askYesNo(this, uiText(QStringLiteral("确定还原"), QStringLiteral("Determine Reduction")),
                            uiText(QStringLiteral("警告：现有数据有可能丢失，确定还原？"),
                                   QStringLiteral("Warning: the existing data may be lost, confirm reduction?"))))
        return;
    // Read once, so that the file restored and the file whose count is published are the same.
    const QString database = databasePath();
    const auto restored =
        records::restoreDatabase(fsPath(source), fsPath(database), fsPath(globals().dataFolder), progress());
    if (restored) {
        ProgressBar1->setValue(100);
        // On success the result holds the restored file's record count. The tables get it before
        // the success message appears; a failed restore publishes nothing.
        publishRestoredCount(database, *restored);
        platform::showMessage(this, uiText(QStringLiteral("还原数据"), QStringLiteral("Restore data")),
                              uiText(QStringLiteral("数据库还原成功！"), QStringLiteral("Database restore success!")));
    } else {
        const QString why = reason(restored.error());
        addRecentEvent(uiText(QStringLiteral("数据库还原失败: "), QStringLiteral("Database restore failed: ")) + why);
        platform::showMessage(this, QStringLiteral("Read the error"), QStringLiteral("Warning: database restore failed!\n") + why,
                              platform::MsgIcon::Warning);
    }
    accept();
}

// The bar follows the bytes copied, in percent, at a gauge's pace.
records::CopyProgress TDbBuckupFrm::progress()
{
    // progress() is evaluated as an argument of the copy call, so the gauge starts again from the
    // beginning before the first byte is copied.
    copyGauge_->start(100);
    // Whole percent, rounded down: 512 of 2048 bytes gives 51200 / 2048 = 25. An empty file counts
    // as 100, which also avoids dividing by zero. The callback holds this dialog's pointer, so it
    // must not be called after the dialog is gone.
    return [this](uint64_t part, uint64_t all) { copyGauge_->advance(all == 0 ? 100 : part * 100 / all); };
}

// The tables of the shown screen learn the restored file's count as after an append.
void TDbBuckupFrm::publishRestoredCount(const QString &database, uint64_t count)
{
    TAnnalBufferFrm *buffers = forms().AnnalBufferFrm;
    // With no buffer form there is no table to tell; the restore itself stands.
    if (buffers == nullptr)
        return;
    const QString name = QFileInfo(database).fileName();
    // Alarm records have no buffer number, so they are handled before the name is matched. Only
    // the count-only marker is passed here, not the count itself.
    if (records::recordKindOfFile(fsPath(database)) == records::RecordKind::Alarm) {
        buffers->Alarm_Append(records::kAlarmCountOnly);
        return;
    }
    // Takes the buffer number from the file name, with or without an eight-digit part:
    // "Buffer12.db" gives 12 and "Buffer3_20240115.db" gives 3, but "Buffer3_2024.db" does not
    // match. Compiled once and kept.
    static const QRegularExpression bufferName(QStringLiteral("^Buffer(\\d+)(_\\d{8})?\\.db$"));
    const auto match = bufferName.match(name);
    const int buffer = match.hasMatch() ? match.captured(1).toInt() : 0;
    // A name that did not match, or a number too large for an int, arrives as 0 and is dropped by
    // the lower bound.
    if (buffer >= 1 && buffer <= records::kRecordBufferCount)
        buffers->publish(buffer, count);
}

} // namespace orvex
