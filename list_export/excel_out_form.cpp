/*
 * Shows the options of one job, runs the job when confirmed and then closes. The constructor
 * builds the controls and lays the setup made from the request over them; the first show lays the
 * stored settings over that. A DialogState carries the values between the controls, the settings
 * and the job. Confirming picks a preview or the Excel export by the job letter, and closing
 * stores the settings only if loading them had not failed.
 */
#include "list_export/excel_out_form.h"

#include "list_export/excel/excel_export.h"
#include "list_export/job/record_list.h"
#include "list_export/print_form.h"
#include "list_export/print_page_form.h"
#include "list_export/report/report_colors.h"
#include "platform/message_box.h"
#include "platform/window_order.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstdint>
#include <memory>

namespace folivo {

namespace {

// The parent owns the widget and deletes it, so the form keeps plain pointers to its controls.
template <typename T>
T *named(QWidget *parent, const char *name)
{
    auto *widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The choice is set last because a combo box selects its first item when an empty list is filled;
// a choice of -1 would otherwise turn into 0.
void fillList(QComboBox *box, const ChoiceList &list)
{
    box->clear();
    box->addItems(list.items);
    box->setCurrentIndex(list.choice);
}

// Reads back the number setPanelColor left in the dynamic property. The style sheet only shows the
// colour and is never parsed.
int32_t panelColor(const QPushButton *panel)
{
    return panel->property("fontColor").toInt();
}

// Property and style sheet change together here, so the colour shown is the one readState picks
// up.
void setPanelColor(QPushButton *panel, int32_t color)
{
    panel->setProperty("fontColor", color);
    panel->setStyleSheet(QStringLiteral("color: %1;").arg(platformColor(color).name()));
}

// The range goes in before the value, since a spin box pulls a value into the range it has at that
// moment.
QSpinBox *spin(QWidget *parent, const char *name, int minimum, int value)
{
    auto *box = named<QSpinBox>(parent, name);
    box->setRange(minimum, 99);
    box->setValue(value);
    return box;
}

} // namespace

// setup_ is made from request_, not from the parameter, which has been moved from by then. This
// relies on request_ being declared before setup_ in the class.
TExcelOutFrm::TExcelOutFrm(records::ParsedExportRequest request, QWidget *parent)
    : QDialog(parent), request_(std::move(request)), setup_(dialogSetup(request_))
{
    setObjectName(QStringLiteral("ExcelOutFrm"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(16);
    setFont(font);
    buildControls();
    applySetup();
}

void TExcelOutFrm::buildControls()
{
    panel3_ = named<QWidget>(this, "Panel3");
    auto *grid = new QGridLayout(panel3_);
    label2_ = named<QLabel>(panel3_, "Label2");
    label1_ = named<QLabel>(panel3_, "Label1");
    label3_ = named<QLabel>(panel3_, "Label3");
    label4_ = named<QLabel>(panel3_, "Label4");
    edit1_ = named<QLineEdit>(panel3_, "Edit1");
    spinEdit1_ = spin(panel3_, "SpinEdit1", 6, 20);
    spinEdit2_ = spin(panel3_, "SpinEdit2", 8, 12);
    panel1_ = named<QPushButton>(panel3_, "Panel1");
    panel2_ = named<QPushButton>(panel3_, "Panel2");
    setPanelColor(panel1_, kBlack);
    setPanelColor(panel2_, kBlack);
    color01_ = named<QComboBox>(panel3_, "Color01");
    color02_ = named<QComboBox>(panel3_, "Color02");
    comboBox1_ = named<QComboBox>(panel3_, "ComboBox1");
    grid->addWidget(label2_, 0, 0);
    grid->addWidget(edit1_, 0, 1, 1, 3);
    grid->addWidget(label1_, 1, 0);
    grid->addWidget(spinEdit1_, 1, 1);
    grid->addWidget(panel1_, 1, 2);
    grid->addWidget(label3_, 2, 0);
    grid->addWidget(spinEdit2_, 2, 1);
    grid->addWidget(panel2_, 2, 2);
    grid->addWidget(label4_, 3, 0);
    // Color02 lies where Color01 lies, beside its label: the one shown takes the cell. (A stacked
    // layout placed only its current list, and the other one, shown, sat at the panel's corner.)
    grid->addWidget(color01_, 3, 1);
    grid->addWidget(color02_, 3, 1);
    grid->addWidget(comboBox1_, 3, 2);
    bitBtnOK_ = named<QPushButton>(this, "BitBtnOK");
    bitBtnOK_->setStyleSheet(QStringLiteral("color: red;"));
    // Enter runs the job: the colour panels are buttons too, and the first of them took Enter
    // as the dialog's default and opened the colour dialog instead.
    for (QPushButton *panel : {panel1_, panel2_})
        panel->setAutoDefault(false);
    bitBtnOK_->setDefault(true);
    gauge1_ = named<QProgressBar>(this, "Gauge1");
    gauge1_->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: lime; }"));
    gauge1_->setValue(0);
    // The gauge works on gauge1_, so it is made after it. As a member it is also destroyed before
    // the dialog deletes its child widgets.
    recordGauge_ = std::make_unique<platform::PacedGauge>(gauge1_);
    // Hidden and in no layout; it only holds the lines of the request as text.
    memo1_ = named<QPlainTextEdit>(this, "Memo1");
    memo1_->hide();
    auto *column = new QVBoxLayout(this);
    column->addWidget(panel3_);
    column->addWidget(bitBtnOK_, 0, Qt::AlignRight);
    column->addWidget(gauge1_);
    // The connections come last, when every control their handlers touch exists. From here on a
    // changed index of Color01 also reaches Color01Change while the lists are being filled.
    connect(panel1_, &QPushButton::clicked, this, [this] { Panel1Click(panel1_); });
    connect(panel2_, &QPushButton::clicked, this, [this] { Panel1Click(panel2_); });
    connect(color01_, &QComboBox::currentIndexChanged, this, [this] { Color01Change(); });
    connect(bitBtnOK_, &QPushButton::clicked, this, [this] { BitBtnOKClick(); });
}

void TExcelOutFrm::applySetup()
{
    memo1_->setPlainText(request_.lines.join(u'\n'));
    setWindowTitle(setup_.caption);
    edit1_->setText(setup_.title);
    // Without a size in the setup the spin boxes keep the 20 and 12 they were built with.
    if (setup_.titleSize)
        spinEdit1_->setValue(*setup_.titleSize);
    if (setup_.dataSize)
        spinEdit2_->setValue(*setup_.dataSize);
    const DialogTexts &texts = setup_.texts;
    label2_->setText(texts.label2);
    label1_->setText(texts.label1);
    label3_->setText(texts.label3);
    label4_->setText(texts.label4);
    bitBtnOK_->setText(texts.ok);
    panel1_->setText(texts.panel1);
    panel2_->setText(texts.panel2);
    fillList(color01_, texts.color01);
    fillList(color02_, texts.color02);
    fillList(comboBox1_, texts.comboBox1);
    // A left value of 130 gives a margin of 32 by integer division; 0 leaves the panel's margins
    // alone.
    if (texts.panel3Left > 0)
        panel3_->setContentsMargins(texts.panel3Left / 4, 0, 0, 0);
    resize(420 + texts.extraWidth, 260);
    // Color01 and ComboBox1 are hidden but stay filled, so readState, writeState and the stored
    // settings still cover them.
    color02_->show();
    color01_->hide();
    comboBox1_->hide();
}

// Takes the values as they stand in the controls, hidden ones included; a list without a choice
// gives -1.
DialogState TExcelOutFrm::readState() const
{
    DialogState state;
    state.titleSize = spinEdit1_->value();
    state.dataSize = spinEdit2_->value();
    state.color01 = color01_->currentIndex();
    state.color02 = color02_->currentIndex();
    state.comboBox1 = comboBox1_->currentIndex();
    state.titleColor = panelColor(panel1_);
    state.dataColor = panelColor(panel2_);
    return state;
}

// The counterpart of readState. An index of -1 clears a list's choice, and sizes outside a spin
// box's range are pulled into it.
void TExcelOutFrm::writeState(const DialogState &state)
{
    spinEdit1_->setValue(state.titleSize);
    spinEdit2_->setValue(state.dataSize);
    color01_->setCurrentIndex(state.color01);
    color02_->setCurrentIndex(state.color02);
    comboBox1_->setCurrentIndex(state.comboBox1);
    setPanelColor(panel1_, state.titleColor);
    setPanelColor(panel2_, state.dataColor);
}

// A snapshot: title and options are read from the controls at the call, so later edits do not
// reach a job already handed out.
FolivoJob TExcelOutFrm::job() const
{
    return FolivoJob{request_, JobOptions{edit1_->text(), readState()}, setup_.tag};
}

void TExcelOutFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can get more than one show event. The flag keeps a later one from loading the
    // stored settings over what the user has set since, and from repeating the refusal message.
    if (!shown_) {
        shown_ = true;
        FormShow();
        reportRefusedRecordPath();
    }
}

void TExcelOutFrm::reportRefusedRecordPath()
{
    if (!request_.recordFileRefused)
        return;
    // Line 4 names the record file; the job goes on without it and prints or exports no rows.
    const QString text = platform::zhEn(language(), "数据文件不在本机数据目录内或不是 .db 文件，已拒绝打开：",
                                        "The record file was refused, as it is no .db file inside the machine root: ");
    platform::showMessage(this, QStringLiteral("Folivo"), text + request_.line(4), platform::MsgIcon::Warning);
}

void TExcelOutFrm::FormShow()
{
    // Starts from the controls because loading replaces only the values it finds; the others go
    // back unchanged through writeState.
    DialogState state = readState();
    if (applyStoredSettings(state) == SettingsLoad::CreateFailed) {
        platform::showMessage(this, QStringLiteral("Folivo"), QStringLiteral("未知的原因，创建注册信息失败！"),
                              platform::MsgIcon::Warning);
        // storable_ stays false on this way out, so closing the dialog will not try to store
        // anything.
        return;
    }
    writeState(state);
    // The list signals only when its index changes. If the stored choice equals the current one,
    // ComboBox1 gets its enabled state from this call alone.
    Color01Change();
    storable_ = true;
}

// Escape would only hide the dialog: Folivo would stay, unseen and holding its mark, and Orvex
// would turn every later job away as still busy. It closes the dialog as its close box does.
void TExcelOutFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Escape and the end of a job both arrive here through close(). The result of storing is not
// looked at, so a failed write does not keep the dialog open.
void TExcelOutFrm::closeEvent(QCloseEvent *event)
{
    if (storable_)
        storeSettings(readState());
    QDialog::closeEvent(event);
}

// The grey levels apply to the first and third colour mode. Modes 1 and 3, and no choice (-1),
// disable the list.
void TExcelOutFrm::Color01Change()
{
    const int choice = color01_->currentIndex();
    comboBox1_->setEnabled(choice == 0 || choice == 2);
}

void TExcelOutFrm::Panel1Click(QPushButton *panel)
{
    // Over a full-screen Orvex the dialog must stay on top as this form does, or a click on Orvex
    // hides it while it holds the form; a desktop's own colour dialog would not take the flag.
    QColorDialog dialog(platformColor(panelColor(panel)), this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    platform::stayOnTopWithOwner(&dialog, this);
    // A cancelled dialog leaves the panel's colour as it was.
    if (dialog.exec() == QDialog::Accepted && dialog.selectedColor().isValid())
        setPanelColor(panel, platformColorValue(dialog.selectedColor()));
}

void TExcelOutFrm::recordsStarted(uint64_t count)
{
    // The suffix is added to the title as it stands, so this is to be called once per job; a
    // second call would add a second count.
    setWindowTitle(windowTitle() + recordCountSuffix(count));
    recordGauge_->start(count);
}

// A repaint for every record cost the export of 20,000 records 16 times the export itself.
void TExcelOutFrm::recordDone(uint64_t done) { recordGauge_->advance(done); }

void TExcelOutFrm::BitBtnOKClick()
{
    // The previews and message boxes run their own event loops, in which another click could start
    // the job again.
    bitBtnOK_->setEnabled(false);
    const QChar job = request_.jobLetter();
    if (job == u'P') {
        // The preview refers to this form while it runs; exec returns only when it is closed, so
        // the form outlives it.
        TPrintFrm preview(*this);
        preview.exec();
    } else if (job == u'B') {
        TPrintPageFrm preview(*this);
        preview.exec();
    } else {
        // Every letter other than P and B ends here, not only E.
        WriteExcel(request_.recordFilePath, edit1_->text());
    }
    // Closing comes after the job, whatever its outcome, and stores the options through
    // closeEvent.
    close();
}

void TExcelOutFrm::WriteExcel(const QString &path, const QString &title)
{
    WriteExcel(path, title, outside::excel::createApplication);
}

void TExcelOutFrm::WriteExcel(const QString &path, const QString &title, const ExcelFactory &factory)
{
    // Both callbacks capture this form and are meant for the duration of the export call below,
    // which reports the count once and then the records.
    const ListProgress progress{[this](uint64_t n) { recordsStarted(n); }, [this](uint64_t k) { recordDone(k); }};
    // The qualifier is needed, as the member functions of the same name hide the free one. The
    // result owns the application until this method returns, so the messages come while it still
    // exists.
    const ExcelExport result = folivo::WriteExcel(job(), path, title, factory, progress);
    // NoRecordFile has no branch: the export then ends without a message.
    if (result.outcome == ExcelOutcome::ExcelMissing)
        platform::showMessage(this, kErrorCaption, kExcelMissingText, platform::MsgIcon::Warning);
    else if (result.outcome == ExcelOutcome::Failed)
        platform::showMessage(this, kErrorCaption, kExportFailedText, platform::MsgIcon::Error);
    else if (result.outcome == ExcelOutcome::Shown && result.excel && !result.excel->unopenedFiles().empty()) {
        // Only the last entry of the list is named; the check for an empty list above makes back()
        // valid.
        const UnopenedNotice notice = unopenedNotice(language(), result.excel->unopenedFiles().back());
        platform::showMessage(this, notice.caption, notice.text, platform::MsgIcon::Information);
    }
}

} // namespace folivo
