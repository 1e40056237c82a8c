/*
 * Builds the curve window's form and reads it back as one ChartSettings value. The constructor
 * makes the panel and the chart area, fills the lists, sets the captions and works out the first
 * window size, in that order, since the later steps use widgets the earlier ones made. The
 * controls themselves hold the settings: a change leads to a redraw, which calls readSettings
 * again. building_ holds redraws back while the code itself changes controls, and captions_ lists
 * the widgets whose text setCaptions exchanges with the language.
 */
#include "record_viewer/curve_window.h"

#include "record_viewer/colour_field.h"
#include "record_viewer/curve_style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace dabrin {

namespace {

// The spin edits of each curve's full-scale and zero values, as the form names them.
constexpr int kFullSpin[kCurves] = {19, 15, 23, 30, 32};
// Indexed by curve like kFullSpin, so the two must keep the same order: the second curve has
// SpinEdit15 for full scale and SpinEdit16 for zero.
constexpr int kZeroSpin[kCurves] = {20, 16, 24, 31, 33};

// Runs parallel to kPenStyles: FormCreate takes name and style by the same index, so a change in
// one needs the same change in the other.
const char *const kStyleNames[] = {"Solid", "Dash", "Dot", "DashDot", "DashDotDot", "Clear", "InsideFrame"};

// Puts a number into an object name or caption: "ComboBoxU%1" with 2 gives ComboBoxU2. The pattern
// is read as Latin-1, so Chinese text outside a string literal macro must not come through here.
QString name(const char *pattern, int k)
{
    return QString::fromLatin1(pattern).arg(k);
}

} // namespace

TLSCurrentFrm::TLSCurrentFrm(const RecordViewer &viewer, QWidget *parent) : QDialog(parent), viewer_(viewer)
{
    setObjectName(QStringLiteral("LSCurrentFrm"));
    setWindowTitle(QStringLiteral("数据库曲线浏览窗口"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Comes before FormCreate, setCaptions and Print_Page, which use the controls made in it
    // without checking for null.
    panel_ = buildPanel();
    layout->addWidget(panel_);
    chartArea_ = new QWidget(this);
    // The picture, the scroll bar and the no-data label are in no layout; paintChart places the
    // scroll bar and sizes the picture from the chart's plan.
    image_ = new QLabel(chartArea_);
    image_->setObjectName(QStringLiteral("Image1"));
    image_->hide();
    scrollBar_ = new QScrollBar(Qt::Horizontal, chartArea_);
    scrollBar_->setObjectName(QStringLiteral("ScrollBar1"));
    scrollBar_->setMinimum(0);
    scrollBar_->hide();
    noData_ = new QLabel(chartArea_);
    noData_->setObjectName(QStringLiteral("Label2"));
    noData_->move(20, 20);
    captions_.push_back({noData_, "没有可用的曲线数据，请先打开数据库!", "No Curve Data Available, Please Open The Database!"});
    layout->addWidget(chartArea_, 1);
    connect(scrollBar_, &QScrollBar::valueChanged, this, &TLSCurrentFrm::ScrollBar1Change);
    FormCreate();
    setCaptions(true);
    // Without a layout the label does not grow with its text, so it is resized after each change
    // of caption; FormShow does the same.
    noData_->adjustSize();
    // setCaptions puts back the flag it found, so it is cleared here, once all controls are
    // filled. Print_Page then gives the window its first size.
    building_ = false;
    Print_Page();
}

// Defined here, where QPrinter is a complete type, because destroying the unique_ptr that holds
// the printer needs it.
TLSCurrentFrm::~TLSCurrentFrm() = default;

// Makes a label and enters it in captions_, which is what makes it follow the language; a label
// made without this keeps its first text.
QLabel *TLSCurrentFrm::label(QWidget *parent, const char *zh, const char *en)
{
    auto *l = new QLabel(QString::fromUtf8(zh), parent);
    captions_.push_back({l, zh, en});
    return l;
}

// Makes a spin box whose changes redraw the chart. The connection comes last, so the starting
// value does not set off a redraw.
QSpinBox *TLSCurrentFrm::spin(QWidget *parent, const char *objectName, int min, int max, int value)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(objectName));
    // The range must come before the value, which is clamped to it: 900 set under the default
    // range of 0 to 99 would become 99.
    s->setRange(min, max);
    s->setValue(value);
    connect(s, &QSpinBox::valueChanged, this, &TLSCurrentFrm::ScrollBar1Change);
    return s;
}

ColourField *TLSCurrentFrm::colourField(QWidget *parent, const char *objectName, uint32_t colour)
{
    auto *field = new ColourField(colour, parent);
    field->setObjectName(QString::fromLatin1(objectName));
    // The lambda carries the field along, so one handler and one pop-up can serve all colour
    // fields.
    connect(field, &ColourField::clicked, this, [this, field] { OrganBackColClick(field); });
    return field;
}

QWidget *TLSCurrentFrm::buildPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    // Print_Page adds this height to the window and printRange takes it off again, so the panel
    // must not take its height from its contents.
    panel->setFixedHeight(kPanelHeight);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(buildChartGroup());
    // The tabs alone have a stretch factor, so they take the width the two groups leave.
    row->addWidget(buildTabs(), 1);
    row->addWidget(buildPrintGroup());
    return panel;
}

QWidget *TLSCurrentFrm::buildChartGroup()
{
    auto *group = new QGroupBox(QStringLiteral("特性"), this);
    captions_.push_back({group, "特性", "Characteristic"});
    auto *grid = new QGridLayout(group);
    // These limits bound the chart bitmap and the window: at most 1280 by 600 for the chart, and
    // never an empty one.
    width_ = spin(group, "SpinEdit1", 8, 1280, 900);
    height_ = spin(group, "SpinEdit2", 8, 600, 360);
    gridColumns_ = spin(group, "SpinEdit5", 0, 99, 6);
    gridRows_ = spin(group, "SpinEdit6", 0, 99, 10);
    // Colours are 0xRRGGBB without alpha; ColourField masks off anything above that.
    background_ = colourField(group, "OrganBackCol", 0x000000);
    gridColour_ = colourField(group, "OrganFrontCol", 0x6C6C6C);
    grid->addWidget(label(group, "宽 度:", "Width:"), 0, 0);
    grid->addWidget(width_, 0, 1);
    grid->addWidget(label(group, "高 度:", "Height:"), 0, 2);
    grid->addWidget(height_, 0, 3);
    grid->addWidget(label(group, "横 格:", "H.Grid:"), 1, 0);
    grid->addWidget(gridColumns_, 1, 1);
    grid->addWidget(label(group, "纵 格:", "V.Grid:"), 1, 2);
    grid->addWidget(gridRows_, 1, 3);
    grid->addWidget(label(group, "背景:", "Back.:"), 2, 0);
    grid->addWidget(background_, 2, 1);
    grid->addWidget(label(group, "格子:", "Grid:"), 2, 2);
    grid->addWidget(gridColour_, 2, 3);
    return group;
}

// The order of the tabs is fixed: the curves first, then appearance, X axis and Y axis.
// setCaptions finds them by index, so a tab added or moved here must be matched there.
QWidget *TLSCurrentFrm::buildTabs()
{
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl1"));
    for (int k = 1; k <= kCurves; ++k)
        tabs_->addTab(buildCurveTab(k), name("曲线%1", k));
    tabs_->addTab(buildOtherTab(), QStringLiteral("外观"));
    tabs_->addTab(buildXTab(), QStringLiteral("X 轴"));
    tabs_->addTab(buildYTab(), QStringLiteral("Y 轴"));
    return tabs_;
}

// Builds the controls of curve k, which counts from 1 in names and captions while the arrays count
// from 0. For k = 2 it fills curves_[1], names the mode list ComboBoxU2 and starts with buffer
// position 1.
QWidget *TLSCurrentFrm::buildCurveTab(int k)
{
    auto *tab = new QWidget(tabs_);
    CurveControls &c = curves_[static_cast<size_t>(k) - 1];
    const CurveSettings defaults = ChartSettings::defaultCurves()[static_cast<size_t>(k) - 1];
    // The three lists stay empty here: setCaptions fills the modes, which depend on the language,
    // and FormCreate the styles and widths.
    c.mode = new QComboBox(tab);
    c.mode->setObjectName(name("ComboBoxU%1", k));
    // The text behind qPrintable lives only until the end of this statement, which is enough, as
    // colourField turns it into a QString at once.
    c.colour = colourField(tab, qPrintable(name("RzColorEdit%1", k)), defaults.colour);
    c.style = new QComboBox(tab);
    c.style->setObjectName(name("ComboBoxL%1", k));
    c.width = new QComboBox(tab);
    c.width->setObjectName(name("ComboBoxLW%1", k));
    c.buffer = spin(tab, qPrintable(name("Qx%1_Buffer", k)), 0, 9, k - 1);
    c.full = spin(tab, qPrintable(name("SpinEdit%1", kFullSpin[k - 1])), -999999999, 999999999,
                  static_cast<int>(defaults.full));
    // Full and zero value have different ranges: the zero value is held to -32768 to 32767, while
    // full scale may reach 999999999 either way.
    c.zero = spin(tab, qPrintable(name("SpinEdit%1", kZeroSpin[k - 1])), -32768, 32767, 0);
    for (QComboBox *box : {c.mode, c.style, c.width})
        connect(box, &QComboBox::currentIndexChanged, this, &TLSCurrentFrm::ScrollBar1Change);
    auto *grid = new QGridLayout(tab);
    grid->addWidget(label(tab, "显示:", "Show:"), 0, 0);
    grid->addWidget(c.mode, 0, 1);
    grid->addWidget(label(tab, "颜色:", "Color:"), 0, 2);
    grid->addWidget(c.colour, 0, 3);
    grid->addWidget(label(tab, "线型:", "Line:"), 1, 0);
    grid->addWidget(c.style, 1, 1);
    grid->addWidget(label(tab, "线宽:", "Width:"), 1, 2);
    grid->addWidget(c.width, 1, 3);
    grid->addWidget(label(tab, "缓冲区资料位置:", "Buffe Position:"), 0, 4);
    grid->addWidget(c.buffer, 0, 5);
    grid->addWidget(label(tab, "显示满额度值 K:", "Full LineVal.K:"), 1, 4);
    grid->addWidget(c.full, 1, 5);
    grid->addWidget(label(tab, "显示零额度值 K:", "Zero LineVal.K:"), 2, 4);
    grid->addWidget(c.zero, 2, 5);
    return tab;
}

QWidget *TLSCurrentFrm::buildOtherTab()
{
    auto *tab = new QWidget(tabs_);
    auto *grid = new QGridLayout(tab);
    // Each entry pairs the address of the member to fill with the object name, the Chinese text
    // and the English text, so the loop can create the box and store it in one go.
    const std::pair<QCheckBox **, std::array<const char *, 3>> boxes[] = {
        {&noGrid_, {"CheckBox2", "不显示 网格", "No Display Grid"}},
        {&noXInfo_, {"CheckBox3", "不显示 X 轴信息", "No Display X axis Inf"}},
        {&noYLabels_, {"CheckBox4", "不显示 Y 轴标注", "No Display Y axis Annotation"}},
        {&noPointValue_, {"CheckBox5", "不显示 当前坐标点数值", "No Display Current Coordinate Point Value"}},
    };
    int row = 0;
    for (const auto &[box, texts] : boxes) {
        *box = new QCheckBox(QString::fromUtf8(texts[1]), tab);
        (*box)->setObjectName(QString::fromLatin1(texts[0]));
        captions_.push_back({*box, texts[1], texts[2]});
        connect(*box, &QCheckBox::toggled, this, &TLSCurrentFrm::ScrollBar1Change);
        // Two boxes to a row: the third, with row at 2, goes to row 1, column 0.
        grid->addWidget(*box, row / 2, row % 2);
        ++row;
    }
    return tab;
}

QWidget *TLSCurrentFrm::buildXTab()
{
    auto *tab = new QWidget(tabs_);
    xColour_ = colourField(tab, "RzColorEditX", 0xFF00FF);
    xFont_ = new QComboBox(tab);
    xFont_->setObjectName(QStringLiteral("ComboBox8"));
    // Filled before the signal is connected, so that the first item becoming current starts no
    // redraw.
    xFont_->addItems(labelFontNames());
    timeFormat_ = new QComboBox(tab);
    timeFormat_->setObjectName(QStringLiteral("ComboBox6"));
    timeFormat_->addItem(QStringLiteral("YY-MM-DD HH:MM:SS"));
    // There is one format only, so the list is shown disabled, and readSettings does not read it.
    timeFormat_->setEnabled(false);
    connect(xFont_, &QComboBox::currentIndexChanged, this, &TLSCurrentFrm::ScrollBar1Change);
    auto *grid = new QGridLayout(tab);
    grid->addWidget(label(tab, "时间格式:", "TimeFormat:"), 0, 0);
    grid->addWidget(timeFormat_, 0, 1);
    grid->addWidget(label(tab, "信息颜色:", "Inf.Color:"), 1, 0);
    grid->addWidget(xColour_, 1, 1);
    grid->addWidget(label(tab, "信息字体:", "Inf.Font:"), 2, 0);
    grid->addWidget(xFont_, 2, 1);
    return tab;
}

QWidget *TLSCurrentFrm::buildYTab()
{
    auto *tab = new QWidget(tabs_);
    yMax_ = spin(tab, "SpinEdit7", -999999999, 999999999, 10000);
    yMin_ = spin(tab, "SpinEdit8", -32768, 32767, 1);
    // The spin boxes are the bounds on what planChart gets from this form: 0 to 3 decimals here
    // and 2 to 15 labels below.
    decimals_ = spin(tab, "SpinEdit10", 0, 3, 1);
    labelCount_ = spin(tab, "SpinEdit11", 2, 15, 5);
    labelColour_ = colourField(tab, "RzColorEditY", 0xFFFF00);
    yFont_ = new QComboBox(tab);
    yFont_->setObjectName(QStringLiteral("ComboBox4"));
    yFont_->addItems(labelFontNames());
    connect(yFont_, &QComboBox::currentIndexChanged, this, &TLSCurrentFrm::ScrollBar1Change);
    auto *grid = new QGridLayout(tab);
    grid->addWidget(label(tab, "最大坐标:", "Max Coor.:"), 0, 0);
    grid->addWidget(yMax_, 0, 1);
    grid->addWidget(label(tab, "最小坐标:", "Min Coor.:"), 1, 0);
    grid->addWidget(yMin_, 1, 1);
    grid->addWidget(label(tab, "小数位数:", "Decimal:"), 2, 0);
    grid->addWidget(decimals_, 2, 1);
    grid->addWidget(label(tab, "标注颜色:", "MarkColor:"), 0, 2);
    grid->addWidget(labelColour_, 0, 3);
    grid->addWidget(label(tab, "标注字体:", "Mark Font:"), 1, 2);
    grid->addWidget(yFont_, 1, 3);
    grid->addWidget(label(tab, "标注个数:", "Mark Num:"), 2, 2);
    grid->addWidget(labelCount_, 2, 3);
    return tab;
}

QWidget *TLSCurrentFrm::buildPrintGroup()
{
    auto *group = new QGroupBox(QStringLiteral("打印范围设置"), this);
    captions_.push_back({group, "打印范围设置", "Print Range Settings"});
    // Not made with spin(), because a change of the print range must update the stamps and the
    // page count, not redraw the chart.
    start_ = new QSpinBox(group);
    start_->setObjectName(QStringLiteral("SpinEdit3"));
    end_ = new QSpinBox(group);
    end_->setObjectName(QStringLiteral("SpinEdit4"));
    // Both stay at 0 until FormShow knows the records and sets the real ranges.
    for (QSpinBox *s : {start_, end_})
        s->setRange(0, 0);
    connect(start_, &QSpinBox::valueChanged, this, &TLSCurrentFrm::SpinEdit3Change);
    connect(end_, &QSpinBox::valueChanged, this, &TLSCurrentFrm::SpinEdit4Change);
    startStamp_ = new QLineEdit(group);
    startStamp_->setObjectName(QStringLiteral("Edit1"));
    endStamp_ = new QLineEdit(group);
    endStamp_->setObjectName(QStringLiteral("Edit2"));
    for (QLineEdit *e : {startStamp_, endStamp_})
        e->setReadOnly(true);
    // Not entered in captions_: Print_Page writes its text, with the numbers, in the viewer's
    // language.
    pagesLabel_ = new QLabel(group);
    pagesLabel_->setObjectName(QStringLiteral("Label37"));
    printerSetup_ = new QPushButton(QStringLiteral("打印机设置"), group);
    printerSetup_->setObjectName(QStringLiteral("BitBtn1"));
    print_ = new QPushButton(QStringLiteral("打印开始"), group);
    print_->setObjectName(QStringLiteral("BitBtn2"));
    // FormShow enables it once a chart is shown and FormClose disables it again; the printer setup
    // can be used without a chart.
    print_->setEnabled(false);
    captions_.push_back({printerSetup_, "打印机设置", "PrinterSet"});
    captions_.push_back({print_, "打印开始", "PrintStart"});
    connect(printerSetup_, &QPushButton::clicked, this, &TLSCurrentFrm::BitBtn1Click);
    connect(print_, &QPushButton::clicked, this, &TLSCurrentFrm::BitBtn2Click);
    auto *grid = new QGridLayout(group);
    grid->addWidget(label(group, "起始ID:", "StartID:"), 0, 0);
    grid->addWidget(start_, 0, 1);
    grid->addWidget(startStamp_, 0, 2);
    grid->addWidget(label(group, "结束ID:", "EndID:"), 1, 0);
    grid->addWidget(end_, 1, 1);
    grid->addWidget(endStamp_, 1, 2);
    grid->addWidget(label(group, "需要打印页数:", "Print Pages:"), 2, 0);
    grid->addWidget(pagesLabel_, 2, 1, 1, 2);
    grid->addWidget(printerSetup_, 3, 1);
    grid->addWidget(print_, 3, 2);
    return group;
}

// The line lists show each pen style and width beside its name.
void TLSCurrentFrm::FormCreate()
{
    // Each curve has lists of its own, so the sample pictures are drawn again for each. The item's
    // index is what readSettings stores.
    for (const CurveControls &c : curves_) {
        c.style->setIconSize(QSize(30, 16));
        c.width->setIconSize(QSize(70, 16));
        for (int i = 0; i < kPenStyleCount; ++i) {
            QPixmap bitmap(30, 16);
            bitmap.fill(Qt::white);
            QPainter p(&bitmap);
            // A pen of width 0 is drawn one pixel wide, so the two lines at 7 and 8 together make
            // a sample two pixels thick.
            p.setPen(QPen(Qt::black, 0, kPenStyles[i]));
            p.drawLine(0, 7, 30, 7);
            p.drawLine(0, 8, 30, 8);
            c.style->addItem(QIcon(bitmap), QString::fromLatin1(kStyleNames[i]));
        }
        // Item i is labelled i + 1 and its sample is drawn that thick: item 0 reads 1p, item 5
        // reads 6p.
        for (int i = 0; i < 6; ++i) {
            QPixmap bitmap(70, 16);
            bitmap.fill(Qt::white);
            QPainter p(&bitmap);
            p.setPen(QPen(Qt::black, i + 1));
            p.drawLine(0, 7, 70, 7);
            c.width->addItem(QIcon(bitmap), QStringLiteral("%1p").arg(i + 1));
        }
        c.style->setCurrentIndex(0);
        c.width->setCurrentIndex(0);
    }
}

// Changes every text of the form to one language and refills the mode lists. It runs from the
// constructor and each time FormShow prepares the form, so it must work on controls already in
// use.
void TLSCurrentFrm::setCaptions(bool chinese)
{
    // The earlier value is kept, because the constructor and FormShow may call this with the flag
    // in different states.
    const bool wasBuilding = building_;
    // Clearing and refilling the mode lists fires their change signals; without the flag a shown
    // chart would be drawn from half-filled lists.
    building_ = true;
    setWindowTitle(chinese ? QStringLiteral("数据库曲线浏览窗口") : QStringLiteral("Database Curve Browser"));
    for (const Caption &c : captions_) {
        const QString text = QString::fromUtf8(chinese ? c.zh : c.en);
        // The setter depends on the kind of widget: group boxes have a title, and the last case
        // covers check boxes as well as push buttons. A widget of another kind is passed over.
        if (auto *l = qobject_cast<QLabel *>(c.widget))
            l->setText(text);
        else if (auto *g = qobject_cast<QGroupBox *>(c.widget))
            g->setTitle(text);
        else if (auto *b = qobject_cast<QAbstractButton *>(c.widget))
            b->setText(text);
    }
    const char *const tabsZh[] = {"外观", "X 轴", "Y 轴"};
    const char *const tabsEn[] = {"Other", "X Axis", "Y Axis"};
    for (int k = 0; k < kCurves; ++k)
        tabs_->setTabText(k, (chinese ? QStringLiteral("曲线%1") : QStringLiteral("Curve%1")).arg(k + 1));
    // These three follow the curve tabs: with five curves, the X axis tab is at index 6.
    for (int t = 0; t < 3; ++t)
        tabs_->setTabText(kCurves + t, QString::fromUtf8(chinese ? tabsZh[t] : tabsEn[t]));
    const QStringList modes = chinese ? QStringList{"不用", "折线", "点", "柱条线"}
                                      : QStringList{"Not use", "Broken Line", "Dot", "Column Line"};
    const auto defaults = ChartSettings::defaultModes();
    for (size_t k = 0; k < kCurves; ++k) {
        curves_[k].mode->clear();
        curves_[k].mode->addItems(modes);
        // clear has dropped the selection, so each curve returns to its default mode here, also
        // whenever FormShow runs; the other settings keep what the user chose.
        curves_[k].mode->setCurrentIndex(static_cast<int>(defaults[k]));
    }
    building_ = wasBuilding;
}

// Takes a snapshot of the controls, so that one drawing works with one set of values. It changes
// nothing and may be called at any time after the form is built.
ChartSettings TLSCurrentFrm::readSettings() const
{
    ChartSettings s;
    s.width = width_->value();
    s.height = height_->value();
    s.gridColumns = gridColumns_->value();
    s.gridRows = gridRows_->value();
    s.background = background_->colour();
    s.gridColour = gridColour_->colour();
    s.noGrid = noGrid_->isChecked();
    s.noXInfo = noXInfo_->isChecked();
    s.noYLabels = noYLabels_->isChecked();
    s.xInfoColour = xColour_->colour();
    s.xFont = xFont_->currentIndex();
    s.yMax = yMax_->value();
    s.yMin = yMin_->value();
    s.decimals = decimals_->value();
    s.labelCount = labelCount_->value();
    s.labelColour = labelColour_->colour();
    s.yFont = yFont_->currentIndex();
    for (size_t k = 0; k < kCurves; ++k) {
        const CurveControls &c = curves_[k];
        // An empty list has the index -1, which becomes 0, the first item. The mode's index is
        // cast straight to CurveMode, so the texts in setCaptions must stand in the order of its
        // values.
        s.curves[k] = CurveSettings{static_cast<CurveMode>(std::max(0, c.mode->currentIndex())), c.colour->colour(),
                                    std::max(0, c.style->currentIndex()), std::max(0, c.width->currentIndex()),
                                    c.buffer->value(), c.full->value(), c.zero->value()};
    }
    return s;
}

} // namespace dabrin
