/*
 * Builds the extraction dialog and hands its fields to the extraction code. Showing the dialog
 * scans the run folder, which fills the log, the source name and a proposed target. The start
 * button then passes these, with the typed password and the loaded project's SuperPassword, to
 * extractSources and appends its answer to the same log. The path button opens a save dialog held
 * to the machine root twice: by a row filter on what it lists and by a check when a choice is
 * accepted.
 */
#include "shell/orvex/source_extraction_form.h"

#include "platform/machine_root.h"
#include "platform/programs.h"
#include "shell/orvex/loaded_project.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/source_extraction/source_extraction.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QUrl>
#include <QVBoxLayout>

namespace orvex {

namespace {

// Shows only the machine root, the folders above it on the way down to it, and what lies in it.
class InsideMachineRoot final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // A tree view reaches a folder only through its parents, so the folders above the root must
    // pass too. With a root of /srv/machine, /srv passes because the root starts with "/srv/",
    // while /srv/mach fails thanks to the added slash. The plain "/" needs its own test, as adding
    // a slash to it gives "//".
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (files == nullptr)
            return true;
        const QString path = QDir::cleanPath(files->filePath(files->index(row, 0, parent)));
        const QString root = platform::machineRoot();
        return platform::isInsideMachineRoot(path) || path == root || root.startsWith(path + QLatin1Char('/'))
               || path == QStringLiteral("/");
    }
};

// The save dialog of the target: it closes only on a target the extraction takes, so no choice
// is refused after it was made.
class TargetDialog final : public QFileDialog {
public:
    TargetDialog(QWidget *parent, const QString &start)
        : QFileDialog(parent, QStringLiteral("保存DS6文件"), start, QStringLiteral("DS6文件 (*.DS6);;All Files (*.*)"))
    {
        setObjectName(QStringLiteral("SaveDialog1"));
        setAcceptMode(QFileDialog::AcceptSave);
        // Only Qt's own dialog takes the filter and the check below.
        setOption(QFileDialog::DontUseNativeDialog);
        setProxyModel(new InsideMachineRoot(this));
        setSidebarUrls({QUrl::fromLocalFile(platform::machineRoot())});
    }

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (chosen.size() == 1 && QFileInfo(chosen[0]).isDir() && platform::isInsideMachineRoot(chosen[0])) {
            QFileDialog::accept();   // opens the folder
            return;
        }
        // For a refused target or several chosen files the base accept is not called, so the
        // dialog stays open and the choice can be corrected.
        if (chosen.size() == 1 && source_extraction::acceptedTarget(chosen[0]))
            QFileDialog::accept();
    }
};

// Where the dialog opens: the folder of the target's text when the extraction would take it,
// else drive D: of the machine.
QString dialogStart(const QString &target)
{
    const QString path = platform::windowsPath(target.trimmed());
    if (source_extraction::acceptedTarget(target)) {
        // The folder is created first, so that the dialog can open in it even before a first
        // extraction. The returned path still carries the file name, which QFileDialog splits into
        // the folder to show and the name to preselect.
        QDir().mkpath(QFileInfo(path).path());
        return path;
    }
    const QString driveD = platform::windowsPath(QStringLiteral("D:\\"));
    QDir().mkpath(driveD);
    return driveD;
}

} // namespace

TExDS6Frm::TExDS6Frm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExDS6Frm"));
    setProperty("formClass", QStringLiteral("TExDS6Frm"));
    setWindowTitle(QStringLiteral("源文件提取"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    auto *targetLabel = new QLabel(QStringLiteral("保存路径:"), this);
    targetLabel->setObjectName(QStringLiteral("Label1"));
    grid->addWidget(targetLabel, 0, 0);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(320);
    grid->addWidget(Edit1, 0, 1);
    SpeedButton1 = new QPushButton(QStringLiteral("..."), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    grid->addWidget(SpeedButton1, 0, 2);
    auto *passwordLabel = new QLabel(QStringLiteral("超级密码:"), this);
    passwordLabel->setObjectName(QStringLiteral("Label2"));
    grid->addWidget(passwordLabel, 1, 0);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaxLength(8);
    Edit2->setEchoMode(QLineEdit::Password);
    grid->addWidget(Edit2, 1, 1);
    layout->addLayout(grid);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    layout->addWidget(Memo1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("提取开始"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("关闭"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    connect(SpeedButton1, &QPushButton::clicked, this, &TExDS6Frm::SpeedButton1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TExDS6Frm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TExDS6Frm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TExDS6Frm::FormShow()
{
    const source_extraction::SourceScan scan = source_extraction::scanRunFolder(globals().runFolder);
    Memo1->clear();
    for (const QString &line : scan.log)
        Memo1->appendPlainText(line);
    // The name is taken over even when it is empty, so a source found by an earlier scan cannot
    // slip into a later request. The target is replaced only when a source was found; otherwise
    // the text in Edit1 stays.
    sourceName_ = scan.sourceName;
    if (!scan.sourceName.isEmpty())
        Edit1->setText(scan.target);
    // The password of an earlier extraction is not left for the next person.
    Edit2->clear();
}

void TExDS6Frm::SpeedButton1Click()
{
    TargetDialog dialog(this, dialogStart(Edit1->text()));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        Edit1->setText(dialog.selectedFiles().constFirst());
}

void TExDS6Frm::BitBtn1Click()
{
    // The fields are read at the click, so a target typed by hand counts as much as one from the
    // save dialog. This form does not compare the passwords itself: both go to extractSources, and
    // its log tells the outcome.
    const source_extraction::Request request{globals().runFolder, sourceName_, Edit1->text(), Edit2->text(), uiLanguage()};
    const source_extraction::Outcome outcome = source_extraction::extractSources(request, loadedProject().SuperPassword);
    for (const QString &line : outcome.log)
        Memo1->appendPlainText(line);
    // An empty folder in the outcome means there is nothing to open.
    if (!outcome.folder.isEmpty())
        platform::shellOpen(outcome.folder);
}

} // namespace orvex
