/*
 * Runs the bar-code label form. The boxes hold the working values: collect copies them into
 * printer_.settings before each use, and showSettings copies them back after a file was read or a
 * label printed. Printing goes from printer_ through library_ to spooler_, which reports each job
 * from its own thread. In the two automatic modes a timer polls the word image and prints when the
 * poll asks for it, also while the form is hidden. The settings file is read in the constructor
 * and written when the form hides.
 */
#include "shell/orvex/tsc_ctrl_form.h"

#include "platform/ini_file.h"
#include "platform/machine_root.h"
#include "platform/message_box.h"
#include "platform/widget_names.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_settings.h"
#include "shell/orvex/orvex_images.h"
#include "shell/orvex/recent_events.h"

#include <QCheckBox>
#include <QHideEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orvex {

namespace {

using platform::named;

// The box cuts a value outside its range: 120 set in a box made for 0 to 100 reads back as 100,
// and the next collect stores that.
QSpinBox *spin(QWidget *parent, const QString &name, int high)
{
    auto *box = named(new QSpinBox(parent), name);
    box->setRange(0, high);
    return box;
}

QComboBox *combo(QWidget *parent, const QString &name, const QStringList &items)
{
    auto *box = named(new QComboBox(parent), name);
    box->addItems(items);
    return box;
}

// A transport the administrator's settings could not make: every job is refused with why.
class RefusingTransport final : public tsclib::LabelTransport {
public:
    explicit RefusingTransport(QString why) : why_(std::move(why)) {}
    std::expected<void, QString> send(const QString &, const QByteArray &) override { return std::unexpected(why_); }

private:
    QString why_;
};

// Form widths without and with the info panel; showInfo switches between them.
const int kNarrowWidth = 585;
const int kWideWidth = 718;

} // namespace

TTSCCtrlFrm::TTSCCtrlFrm(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TSCCtrlFrm"));
    setProperty("formClass", QStringLiteral("TTSCCtrlFrm"));
    setWindowTitle(QStringLiteral("条形码打印设置"));

    auto *grid = new QGridLayout;
    const char *itemNames[] = {"公司名称:", "产品名称:", "产品代码:", "生产日期:", "产品流水号: $W", "条形码序号:", "条形码文字:"};
    // itemNames needs a text for each of the kItemCount rows, or the loop reads past its end. The
    // arrays count from 0 but the object names from 1, so the first row's boxes have names ending
    // in 1.
    for (int i = 0; i < labels::kItemCount; ++i) {
        const QString n = QString::number(i + 1);
        XV[static_cast<size_t>(i)] = spin(this, QStringLiteral("XV") + n, 999);
        YV[static_cast<size_t>(i)] = spin(this, QStringLiteral("YV") + n, 999);
        HV[static_cast<size_t>(i)] = spin(this, QStringLiteral("HV") + n, 100);
        USE[static_cast<size_t>(i)] = named(new QCheckBox(QStringLiteral("输出"), this), QStringLiteral("USE") + n);
        grid->addWidget(named(new QLabel(QString::fromUtf8(itemNames[i]), this), QStringLiteral("Label") + n), i, 0);
        grid->addWidget(XV[static_cast<size_t>(i)], i, 2);
        grid->addWidget(YV[static_cast<size_t>(i)], i, 3);
        grid->addWidget(HV[static_cast<size_t>(i)], i, 4);
        grid->addWidget(USE[static_cast<size_t>(i)], i, 5);
    }
    Edit0 = named(new QLineEdit(this), QStringLiteral("Edit0"));
    Edit1 = named(new QLineEdit(this), QStringLiteral("Edit1"));
    Edit2 = named(new QLineEdit(this), QStringLiteral("Edit2"));
    Edit3 = named(new QLineEdit(this), QStringLiteral("Edit3"));
    Edit5 = named(new QLineEdit(this), QStringLiteral("Edit5"));
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(Edit3, 2, 1);
    DateModel = combo(this, QStringLiteral("DateModel"),
                      {"YYMMDD", "MMDDYY", "YYYYMMDD", "MMDDYYYY", "YY-MM-DD", "YYYY-MM-DD", "YY/MM/DD", "YYYY/MM/DD"});
    grid->addWidget(DateModel, 3, 1);
    SerialREG = spin(this, QStringLiteral("SerialREG"), labels::kHighestAddress);
    grid->addWidget(SerialREG, 4, 1);
    grid->addWidget(Edit5, 5, 1);
    QStringList digits, lengths;
    for (int i = 1; i <= 10; ++i)
        digits << QStringLiteral("%1字符").arg(i);
    // Entry i stands for 2 * i + 2 characters, from 2 at index 0 to 50 at index 24. applyLength
    // uses the same formula on the index, so the two must change together.
    for (int i = 0; i < 25; ++i)
        lengths << QStringLiteral("%1字符").arg(2 * i + 2);
    SerialLEN = combo(this, QStringLiteral("SerialLEN"), {QStringLiteral("16位"), QStringLiteral("32位")});
    SerialCHR = combo(this, QStringLiteral("SerialCHR"), digits);
    BARsourceID = spin(this, QStringLiteral("BARsourceID"), labels::kHighestAddress);
    BARsourceLn = combo(this, QStringLiteral("BARsourceLn"), lengths);
    CType = spin(this, QStringLiteral("CType"), 999);
    Narrow = spin(this, QStringLiteral("Narrow"), 99);
    Wide = spin(this, QStringLiteral("Wide"), 99);
    BARModel = combo(this, QStringLiteral("BARModel"),
                     {QStringLiteral("手动打印"), QStringLiteral("产品流水号变化时自动打印"), QStringLiteral("条形码数据源变化时自动打印")});
    CheckBox1 = named(new QCheckBox(QStringLiteral("自动进纸"), this), QStringLiteral("CheckBox1"));
    CheckBox2 = named(new QCheckBox(QStringLiteral("自动条码递增"), this), QStringLiteral("CheckBox2"));
    auto *options = new QGridLayout;
    int row = 0;
    // Fills rows of four in list order: the eleventh widget, with row at 10, lands in row 2,
    // column 2.
    for (QWidget *w : std::initializer_list<QWidget *>{Edit0, SerialLEN, SerialCHR, BARsourceID, BARsourceLn, CType, Narrow, Wide,
                                                       BARModel, CheckBox1, CheckBox2})
        options->addWidget(w, row / 4, row % 4), ++row;

    auto *printButton = named(new QPushButton(QStringLiteral("手动打印"), this), QStringLiteral("PrintButton"));
    auto *feedButton = named(new QPushButton(QStringLiteral("手动进纸"), this), QStringLiteral("FeedButton"));
    auto *importButton = named(new QPushButton(QStringLiteral("导入配置"), this), QStringLiteral("ImportButton"));
    auto *saveButton = named(new QPushButton(QStringLiteral("保存配置"), this), QStringLiteral("SaveButton"));
    auto *closeButton = named(new QPushButton(QStringLiteral("关闭(&C)"), this), QStringLiteral("CloseButton"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {printButton, feedButton, importButton, saveButton, closeButton})
        buttons->addWidget(b);

    InfoPanel = named(new QFrame(this), QStringLiteral("InfoPanel"));
    Memo1 = named(new QPlainTextEdit(InfoPanel), QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    auto *hideInfo = named(new QPushButton(QStringLiteral("隐藏信息输出窗口"), InfoPanel), QStringLiteral("HideInfoButton"));
    auto *infoLayout = new QVBoxLayout(InfoPanel);
    infoLayout->addWidget(Memo1);
    infoLayout->addWidget(hideInfo);

    auto *left = new QVBoxLayout;
    left->addLayout(grid);
    left->addLayout(options);
    left->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(InfoPanel);

    // Only the interval is set here. applyMode starts and stops the timer, so nothing is polled
    // before the form is first shown or the mode is changed.
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &TTSCCtrlFrm::Timer1Timer);
    connect(printButton, &QPushButton::clicked, this, &TTSCCtrlFrm::PrintClick);
    connect(feedButton, &QPushButton::clicked, this, &TTSCCtrlFrm::FeedClick);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(hideInfo, &QPushButton::clicked, this, [this] { showInfo(false); });
    connect(importButton, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("打开TSC配置文件"), QString(),
                                                          QStringLiteral("TSC文件 (*.TSC)"));
        if (!file.isEmpty())
            Configure_Read(file);
    });
    connect(saveButton, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this, QString(), QString(), QStringLiteral("TSC文件 (*.TSC)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("TSC"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            Configure_Write(dialog.selectedFiles().front());
    });
    for (QComboBox *box : {BARsourceLn, DateModel, SerialLEN, SerialCHR})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { applyLength(); });
    connect(BARModel, &QComboBox::currentIndexChanged, this, [this] { applyMode(); });

    // Makes spooler_ and library_ before anything can use them; print, FeedClick and
    // waitForPrinter dereference them without a test.
    useTransportSettings();

    resize(kNarrowWidth, height());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().x() + (screen->geometry().width() - kNarrowWidth) / 2, screen->geometry().y() + 118);
    showSettings();
    // Index 9 stands for 2 * 9 + 2 = 20 characters. It is set before Configure_Read, whose collect
    // takes it into printer_.settings ahead of the file's values; if the read fails, it stays.
    BARsourceLn->setCurrentIndex(9);
    Configure_Read(settingsFile());
    InfoPanel->setVisible(false);
}

TTSCCtrlFrm::~TTSCCtrlFrm() = default;

// The administrator edits [LabelPrinter] of Orvex.ini by hand: every print reads it again, and a
// changed transport takes the next job, without a restart.
void TTSCCtrlFrm::useTransportSettings()
{
    const platform::IniFile orvexIni(orvexIniPath());
    const QString section = QStringLiteral("LabelPrinter");
    QStringList values;
    for (const QString &key : orvexIni.sectionKeys(section))
        values << key + QLatin1Char('=') + orvexIni.readString(section, key, QString());
    // The whole section becomes one text of key=value lines, so a changed, added or removed key
    // shows up as a difference without this code knowing the keys.
    const QString settings = values.join(QLatin1Char('\n'));
    // The test of spooler_ matters on the first call: without the section both texts are empty and
    // equal, and the form would be left without a spooler.
    if (spooler_ && settings == transportSettings_)
        return;
    transportSettings_ = settings;
    auto transport = tsclib::transportFromSettings(orvexIni);
    // The failing settings were already remembered above, so this event comes once for each change
    // of the section and not at every print. From here on transport holds a value in either case,
    // which the spooler below relies on.
    if (!transport) {
        addRecentEvent(QStringLiteral("Orvex.ini: ") + transport.error());
        transport = std::make_unique<RefusingTransport>(transport.error());
    }
    // The jobs handed over already go out the old way first.
    if (spooler_)
        spooler_->waitIdle(std::chrono::seconds(5));
    library_.reset();
    // The report comes on the spooler's thread; addRecentEvent hands it to the main thread, and
    // a label the operator asked for also gets a message there.
    spooler_ = std::make_unique<tsclib::LabelSpooler>(std::move(*transport), [this](const tsclib::JobOutcome &outcome) {
        const QString text = uiText(QStringLiteral("标签未打印: "), QStringLiteral("Label not printed: ")) + outcome.error;
        if (!outcome.sent)
            addRecentEvent(text);
        const bool sent = outcome.sent;
        // Queued to the form itself: a form gone by then takes the call with it.
        QMetaObject::invokeMethod(
            this,
            [this, text, sent] {
                // The flag is tested in the queued call and not on the spooler's thread, so only
                // the form's thread touches it. Clearing it at the first failure gives one message
                // for a label, even when several of its jobs fail.
                if (sent || !buttonJobPending_)
                    return;
                buttonJobPending_ = false;
                platform::showMessage(this, QStringLiteral("Orvex"), text, platform::MsgIcon::Warning);
            },
            Qt::QueuedConnection);
    });
    // Reasons the library reports itself reach only the recent events; they neither open a message
    // nor clear buttonJobPending_.
    library_ = std::make_unique<tsclib::Tsclib>(*spooler_, [](const QString &why) {
        addRecentEvent(uiText(QStringLiteral("标签未打印: "), QStringLiteral("Label not printed: ")) + why);
    });
}

QString TTSCCtrlFrm::settingsFile() const { return platform::programFolder() + QStringLiteral("TSCCtrl.TSC"); }

// Reading or writing a file, printing, feeding and polling all start with this call, so an edit
// counts without a separate apply step. The reverse holds too: a value changed in
// printer_.settings but not shown in its box is lost at the next collect.
void TTSCCtrlFrm::collect()
{
    labels::LabelSettings &s = printer_.settings;
    for (size_t i = 0; i < s.items.size(); ++i)
        s.items[i] = {XV[i]->value(), YV[i]->value(), HV[i]->value(), USE[i]->isChecked()};
    s.printerName = Edit0->text();
    s.company = Edit1->text();
    s.product = Edit2->text();
    s.productCode = Edit3->text();
    s.barcode = Edit5->text();
    s.dateModel = DateModel->currentIndex();
    s.serialReg = SerialREG->value();
    s.serial32 = SerialLEN->currentIndex() == 1;
    s.serialChr = SerialCHR->currentIndex();
    s.barSourceId = BARsourceID->value();
    s.barSourceLn = BARsourceLn->currentIndex();
    s.cType = CType->value();
    s.narrow = Narrow->value();
    s.wide = Wide->value();
    // A combo box without a selection reports -1; the clamp makes that 0, the manual mode, so that
    // the cast gets a value from 0 to 2. The entries of BARModel must keep the order of PrintMode.
    s.mode = static_cast<labels::PrintMode>(std::clamp(BARModel->currentIndex(), 0, 2));
    s.formFeed = CheckBox1->isChecked();
    s.increment = CheckBox2->isChecked();
    s = labels::clamped(s);
}

void TTSCCtrlFrm::showSettings()
{
    const labels::LabelSettings &s = printer_.settings;
    // Showing settings is no change by the operator: the mode and length apply at FormShow.
    const QSignalBlocker b1(DateModel), b2(SerialLEN), b3(SerialCHR), b4(BARsourceLn), b5(BARModel);
    for (size_t i = 0; i < s.items.size(); ++i) {
        XV[i]->setValue(s.items[i].x);
        YV[i]->setValue(s.items[i].y);
        HV[i]->setValue(s.items[i].height);
        USE[i]->setChecked(s.items[i].use);
    }
    Edit0->setText(s.printerName);
    Edit1->setText(s.company);
    Edit2->setText(s.product);
    Edit3->setText(s.productCode);
    Edit5->setText(s.barcode);
    DateModel->setCurrentIndex(s.dateModel);
    SerialREG->setValue(s.serialReg);
    SerialLEN->setCurrentIndex(s.serial32 ? 1 : 0);
    SerialCHR->setCurrentIndex(s.serialChr);
    BARsourceID->setValue(s.barSourceId);
    BARsourceLn->setCurrentIndex(s.barSourceLn);
    CType->setValue(s.cType);
    Narrow->setValue(s.narrow);
    Wide->setValue(s.wide);
    BARModel->setCurrentIndex(static_cast<int>(s.mode));
    CheckBox1->setChecked(s.formFeed);
    CheckBox2->setChecked(s.increment);
}

// Qt also cuts text already in Edit5 when it is longer than the new limit: going from index 9 to
// index 4 leaves the first 10 of 20 characters.
void TTSCCtrlFrm::applyLength() { Edit5->setMaxLength(2 * BARsourceLn->currentIndex() + 2); }

// Mode 0 prints by hand and needs no polling. Modes 1 and 2 run the timer and mark in red the
// address box whose value they watch. CheckBox2 can be changed only in mode 0.
void TTSCCtrlFrm::applyMode()
{
    const int mode = BARModel->currentIndex();
    auto colour = [](QWidget *w, bool red) { w->setStyleSheet(red ? QStringLiteral("color: red") : QString()); };
    colour(SerialREG, mode == 1);
    colour(BARsourceID, mode == 2);
    CheckBox2->setEnabled(mode == 0);
    if (mode == 0)
        Timer1.stop();
    else
        Timer1.start();
}

void TTSCCtrlFrm::showInfo(bool visible)
{
    InfoPanel->setVisible(visible);
    resize(visible ? kWideWidth : kNarrowWidth, height());
}

// showSettings blocks the signals of the combo boxes, so a mode and length read from the file take
// effect only through the two apply calls here.
void TTSCCtrlFrm::FormShow()
{
    showInfo(false);
    applyLength();
    applyMode();
    Memo1->clear();
}

void TTSCCtrlFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Esc and the dialog's own reject hide the form without a close event: the settings are kept
// whichever way the form goes away. A minimised window is still open.
void TTSCCtrlFrm::hideEvent(QHideEvent *event)
{
    // A spontaneous event comes from the window system, as on minimising; a hide by the program
    // itself is not spontaneous and saves.
    if (!event->spontaneous())
        Configure_Write(settingsFile());
    QDialog::hideEvent(event);
}

void TTSCCtrlFrm::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *info = menu.addAction(QStringLiteral("信息输出窗口(&I)"));
    if (menu.exec(event->globalPos()) == info)
        showInfo(true);
}

// The file is read over the values now in the boxes. When the read fails, the boxes are left as
// they were.
bool TTSCCtrlFrm::Configure_Read(const QString &fileName)
{
    collect();
    if (!labels::readLabelSettings(platform::IniFile(fileName), printer_.settings))
        return false;
    showSettings();
    return true;
}

bool TTSCCtrlFrm::Configure_Write(const QString &fileName)
{
    collect();
    platform::IniFile ini(fileName);
    if (labels::writeLabelSettings(ini, printer_.settings))
        return true;
    // A failed write goes to the recent events and not to a message box, as this also runs from
    // hideEvent while the form is going away.
    addRecentEvent(uiText(QStringLiteral("无法写入 "), QStringLiteral("Cannot write ")) + fileName);
    return false;
}

void TTSCCtrlFrm::print(labels::PrintOrigin origin)
{
    collect();
    // This may replace library_, so it has to come before *library_ is taken for the print below.
    useTransportSettings();
    // Reports come late and in any number per label: a failure counts as the operator's until
    // the next label the register asks for.
    buttonJobPending_ = origin == labels::PrintOrigin::Button;
    const labels::PrintResult result = printer_.print(origin, QDate::currentDate(), *library_);
    // Printing may change the settings. They must reach the boxes now, or the next collect would
    // put the old values back.
    showSettings();
    if (result == labels::PrintResult::EmptyBarcode) {
        // Only the operator's own click is answered with a message; a polled label without a bar
        // code is passed over, so the timer does not raise boxes by itself.
        if (origin == labels::PrintOrigin::Button)
            platform::showMessage(this, QStringLiteral("Orvex"), QStringLiteral("条形码号为空！"), platform::MsgIcon::Warning);
        return;
    }
    Memo1->setPlainText(printer_.info.join(QLatin1Char('\n')));
}

void TTSCCtrlFrm::PrintClick() { print(labels::PrintOrigin::Button); }

// buttonJobPending_ is not set here, so a failed feed is normally seen in the recent events alone;
// it opens a message only while a label from the print button still has the flag set.
void TTSCCtrlFrm::FeedClick()
{
    collect();
    useTransportSettings();
    printer_.feed(*library_);
}

void TTSCCtrlFrm::Timer1Timer()
{
    // The poll goes by the addresses and mode in the boxes at this tick, so an edit counts within
    // one interval.
    collect();
    if (!printer_.poll(wordImage()))
        return;
    // print begins with collect, which reads the bar code from Edit5. Without this line the text
    // still in the box would overwrite the one the poll has just put into printer_.settings.
    Edit5->setText(printer_.settings.barcode);
    print(labels::PrintOrigin::Poll);
}

// Waits on the present spooler only; one that was replaced had its wait in useTransportSettings.
bool TTSCCtrlFrm::waitForPrinter(int milliseconds) { return spooler_->waitIdle(std::chrono::milliseconds(milliseconds)); }

} // namespace orvex
