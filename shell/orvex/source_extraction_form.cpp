#include "shell/orvex/source_extraction_form.h"

#include "platform/machine_root.h"
#include "platform/programs.h"
#include "shell/orvex/loaded_project.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/source_extraction/source_extraction.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvex {

namespace {

source_extraction::Language language()
{
    return globals().chineseUI ? source_extraction::Language::Chinese : source_extraction::Language::English;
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
    sourceName_ = scan.sourceName;
    if (!scan.sourceName.isEmpty())
        Edit1->setText(scan.target);
    // The password of an earlier extraction is not left for the next person.
    Edit2->clear();
}

void TExDS6Frm::SpeedButton1Click()
{
    const QString start = platform::windowsPath(Edit1->text());
    const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("保存DS6文件"), start,
                                                        QStringLiteral("DS6文件 (*.DS6);;All Files (*.*)"));
    if (!chosen.isEmpty())
        Edit1->setText(chosen);
}

void TExDS6Frm::BitBtn1Click()
{
    const source_extraction::Request request{globals().runFolder, sourceName_, Edit1->text(), Edit2->text(), language()};
    const source_extraction::Outcome outcome = source_extraction::extractSources(request, loadedProject().SuperPassword);
    for (const QString &line : outcome.log)
        Memo1->appendPlainText(line);
    if (!outcome.folder.isEmpty())
        platform::shellOpen(outcome.folder);
}

} // namespace orvex
