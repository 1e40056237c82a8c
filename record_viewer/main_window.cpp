/*
 * Builds the main window and passes its buttons, menu and combo boxes on to one viewer object that
 * holds the records. Opening a file, clearing, and changing format or buffer take the same path:
 * the viewer changes first, then showViewer copies its state back into the grid, combo boxes and
 * counter. Messages the viewer returns are shown after that. The check marks in the menu hold the
 * language and the dynamic load choice; they are loaded at the end of construction and saved on
 * close.
 */
#include "record_viewer/main_window.h"

#include "platform/interface_language.h"
#include "platform/machine_root.h"
#include "platform/message_box.h"
#include "platform/qt_translations.h"
#include "record_viewer/grid_model.h"
#include "record_viewer/record_view/grid_export.h"
#include "record_viewer/title_editor.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace dabrin {

namespace {

using platform::zhEn;

// The captions are Chinese literals and need fromUtf8; the object names are plain ASCII, for which
// Latin-1 is enough.
QPushButton *button(QWidget *parent, const char *name, const char *text)
{
    auto *b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

TMainFrm::TMainFrm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainFrm"));
    setWindowTitle(QStringLiteral("HMI 数据库浏览器"));
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *panel = new QWidget(central);
    panel->setObjectName(QStringLiteral("Panel1"));
    buildToolbar(panel);
    layout->addWidget(panel);

    // The model keeps a reference to the viewer's grid, not a copy, so each change of that grid
    // has to be followed by refresh or rowFilled.
    model_ = new GridModel(viewer_.grid(), this);
    grid_ = new QTableView(central);
    grid_->setObjectName(QStringLiteral("StringGrid1"));
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(20);
    connect(grid_, &QTableView::doubleClicked, this, [this] { StringGrid1DblClick(); });
    layout->addWidget(grid_, 1);

    titleEditor_ = new TitleEditor(central);
    titleEditor_->hide();
    connect(titleEditor_, &TitleEditor::closeRequested, this, &TMainFrm::RzBackground1DblClick);
    layout->addWidget(titleEditor_);

    gauge_ = new QProgressBar(central);
    gauge_->setObjectName(QStringLiteral("Gauge1"));
    gauge_->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: lime; }"));
    gauge_->hide();
    exportGauge_ = std::make_unique<platform::PacedGauge>(gauge_);
    layout->addWidget(gauge_);
    setCentralWidget(central);

    buildMenu();
    viewer_.setRowFilled([this](int row) { rowFilled(row); });
    // Needs the model, the view and the toolbar's combo boxes, so it comes after all of them are
    // built.
    showViewer();
    resize(900, 560);
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // Runs last because it sets the menu's check marks and the open button's tooltip, which
    // buildMenu and buildToolbar create.
    FormCreate();
}

// The view and its model read the viewer's grid, which goes before the window's children do.
TMainFrm::~TMainFrm()
{
    // Deleting a child by hand also removes it from its Qt parent, so neither object is deleted a
    // second time later.
    delete grid_;
    delete model_;
}

// The dynamic load shows the row being filled, at the pace of a gauge: selecting and repainting
// every row made a load of 100,000 records wait on 100,000 paints. The load ends with the whole
// grid taken again, so the rows passed over meanwhile are shown then.
void TMainFrm::rowFilled(int row)
{
    // Row 1 is the first record and restarts the pace for a new load. The total leaves out the
    // header row: a grid of 101 rows counts as 100.
    if (row == 1)
        loadPace_.start(static_cast<uint64_t>(viewer_.grid().rowCount() - 1), UINT32_MAX);
    if (!loadPace_.due(static_cast<uint64_t>(row)))
        return;
    model_->rowFilled(row);
    // The view counts records from 0, the grid from 1 below its header, so grid row 5 is selected
    // as view row 4.
    grid_->selectRow(row - 1);
    // repaint draws within this call; update would wait for the event loop, which does not run
    // while the load is busy.
    grid_->repaint();
}

void TMainFrm::buildToolbar(QWidget *panel)
{
    auto *bar = new QHBoxLayout(panel);
    bar->setContentsMargins(2, 2, 2, 2);
    menuButton_ = new QToolButton(panel);
    menuButton_->setObjectName(QStringLiteral("ToolButton1"));
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setText(QStringLiteral("▼"));
    open_ = button(panel, "BitBtn1", "打开");
    clear_ = button(panel, "BitBtn2", "清除");
    counter_ = button(panel, "BitBtn5", "数据条数:0");
    bufferName_ = new QComboBox(panel);
    bufferName_->setObjectName(QStringLiteral("BufferName"));
    bufferName_->setEnabled(false);
    format_ = new QComboBox(panel);
    format_->setObjectName(QStringLiteral("DShow_Format"));
    format_->addItems(displayFormatNames());
    format_->setEnabled(false);
    export_ = button(panel, "BitBtn3", "导出Excel");
    curve_ = button(panel, "BitBtn4", "输出曲线");
    for (QWidget *w : std::initializer_list<QWidget *>{menuButton_, open_, clear_, counter_, bufferName_, format_,
                                                       export_, curve_})
        bar->addWidget(w);
    bar->addStretch(1);
    connect(open_, &QPushButton::clicked, this, &TMainFrm::OpenClick);
    connect(clear_, &QPushButton::clicked, this, &TMainFrm::BitBtn2Click);
    connect(export_, &QPushButton::clicked, this, &TMainFrm::BitBtn3Click);
    connect(curve_, &QPushButton::clicked, this, &TMainFrm::BitBtn4Click);
    // Connected only after format_ was filled, since addItems changes the index from -1 to 0. The
    // handler would then call showViewer before model_ exists.
    connect(format_, &QComboBox::currentIndexChanged, this, &TMainFrm::DShow_FormatChange);
    connect(bufferName_, &QComboBox::currentIndexChanged, this, &TMainFrm::BufferNameChange);
}

void TMainFrm::buildMenu()
{
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PopupMenu1"));
    languageMenu_ = menu_->addMenu(QStringLiteral("语言选择(&L)"));
    languageMenu_->setObjectName(QStringLiteral("N1"));
    n2_ = languageMenu_->addAction(QStringLiteral("中文(&C)"));
    n3_ = languageMenu_->addAction(QStringLiteral("English(&E)"));
    n7_ = menu_->addAction(QStringLiteral("动态加载(&D)"));
    n8_ = menu_->addAction(QStringLiteral("退出(&E)"));
    const std::pair<QAction *, const char *> names[] = {{n2_, "N2"}, {n3_, "N3"}, {n7_, "N7"}, {n8_, "N8"}};
    for (const auto &[action, name] : names)
        action->setObjectName(QString::fromLatin1(name));
    for (QAction *a : {n2_, n3_, n7_})
        a->setCheckable(true);
    // Chinese is the starting language and stays so unless stored settings say otherwise.
    n2_->setChecked(true);
    connect(n2_, &QAction::triggered, this, &TMainFrm::N2Click);
    connect(n3_, &QAction::triggered, this, &TMainFrm::N3Click);
    connect(n7_, &QAction::triggered, this, &TMainFrm::N7Click);
    connect(n8_, &QAction::triggered, this, &QWidget::close);
    menuButton_->setMenu(menu_);
}

bool TMainFrm::chinese() const
{
    // The language has no member of its own; the check mark of N2 is the one record of it, and N3
    // is kept as its opposite.
    return n2_->isChecked();
}

void TMainFrm::FormCreate()
{
    open_->setToolTip(kViewerVersion);
    const LoadedSettings loaded = loadViewerSettings();
    // Remembered for closeEvent, which saves nothing when the settings store could not be created.
    keyExists_ = loaded.key != SettingsKey::CreateFailed;
    // Only stored settings that already existed are applied; otherwise the check marks and titles
    // keep their starting values.
    if (loaded.key == SettingsKey::Existed) {
        n2_->setChecked(loaded.settings.chinese);
        n7_->setChecked(loaded.settings.dynamicLoad);
        viewer_.titles() = loaded.settings.titles;
    }
    if (loaded.key == SettingsKey::CreateFailed) {
        // Which file and why, or a read-only or full root could not be told from any other fault.
        platform::showMessage(this, QStringLiteral("Registry"),
                              QStringLiteral("CreateKey Fail！\n") + platform::writeFailureText(*loaded.createFailure, chinese()),
                              platform::MsgIcon::Warning);
        return;
    }
    // Derived, not loaded: stored English unchecks N2, which checks N3 here.
    n3_->setChecked(!n2_->isChecked());
    viewer_.setDynamicLoad(n7_->isChecked());
}

void TMainFrm::FormShow()
{
    const bool zh = chinese();
    // Comes first because the caption, counter text and buffer names below are read from the
    // viewer and depend on its language.
    viewer_.applyLanguage(platform::languageOf(zh));
    platform::useQtTranslations(zh ? platform::QtTextLanguage::Chinese : platform::QtTextLanguage::English);
    open_->setText(zhEn(zh, "打开", "Open"));
    clear_->setText(zhEn(zh, "清除", "Clear"));
    export_->setText(zhEn(zh, "导出Excel", "ExportXLS"));
    curve_->setText(zhEn(zh, "输出曲线", "OutCurve"));
    languageMenu_->setTitle(zhEn(zh, "语言选择(&L)", "Language Selection(&L)"));
    n7_->setText(zhEn(zh, "动态加载(&D)", "Dynamic Load(&D)"));
    n8_->setText(zhEn(zh, "退出(&E)", "Exit(&E)"));
    setWindowTitle(viewer_.caption());
    showCounter();
    {
        // Clearing and refilling the list moves the current index; unblocked, that would reach
        // BufferNameChange and switch the viewer's buffer during a mere change of language.
        const QSignalBlocker block(bufferName_);
        bufferName_->clear();
        bufferName_->addItems(viewer_.bufferNames());
        bufferName_->setCurrentIndex(0);
    }
    titleEditor_->setRowNames();
}

void TMainFrm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window is restored;
    // the texts are already in place then.
    if (!event->spontaneous())
        FormShow();
}

void TMainFrm::closeEvent(QCloseEvent *event)
{
    if (keyExists_)
        saveViewerSettings(ViewerSettings{chinese(), n7_->isChecked(), viewer_.titles()});
    if (curveWindow_)
        curveWindow_->close();
    QMainWindow::closeEvent(event);
}

void TMainFrm::showCounter()
{
    counter_->setText(viewer_.counterText());
    // Indexed by the numeric value of the counter colour: 0 clears the style, 1 is blue, 2 is
    // olive. The order must match the enum, and a further colour needs an entry here.
    const char *colours[] = {"", "color: blue;", "color: olive;"};
    counter_->setStyleSheet(QString::fromLatin1(colours[static_cast<int>(viewer_.counterColour())]));
}

void TMainFrm::showViewer()
{
    // The view takes its columns from the model, so the new shape must be announced before widths
    // are set on them.
    model_->refresh();
    const RecordGrid &grid = viewer_.grid();
    grid_->horizontalHeader()->setDefaultSectionSize(grid.defaultWidth());
    for (int c = 0; c < grid.columnCount(); ++c)
        grid_->setColumnWidth(c, grid.columnWidth(c));
    {
        // These calls only mirror the viewer. Without the blockers, setCurrentIndex would call the
        // change handlers, which change the viewer and come back into showViewer.
        const QSignalBlocker blockFormat(format_);
        const QSignalBlocker blockBuffer(bufferName_);
        format_->setCurrentIndex(static_cast<int>(viewer_.format()));
        format_->setEnabled(viewer_.formatEnabled());
        bufferName_->setCurrentIndex(viewer_.bufferIndex());
        bufferName_->setEnabled(viewer_.bufferEnabled());
    }
    showCounter();
}

void TMainFrm::showMessage(const std::optional<ViewerMessage> &message)
{
    if (message)
        platform::showMessage(this, message->caption, message->text, platform::MsgIcon::Information);
}

void TMainFrm::OpenClick()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), openDialogFolder(), QStringLiteral("db (*.db)"));
    // An empty path means the dialog was cancelled; the records on show then stay as they are.
    if (!path.isEmpty())
        OpenFile(path);
}

QString TMainFrm::openDialogFolder() const
{
    // Orvex keeps its record buffers in RunDat beside the programs.
    return lastFolder_.isEmpty() ? platform::programFolder() + QStringLiteral("RunDat") : lastFolder_;
}

void TMainFrm::OpenFile(const QString &path)
{
    // Stored before the file is opened, so the next dialog starts in this folder even if opening
    // fails.
    lastFolder_ = QFileInfo(path).absolutePath();
    const auto message = viewer_.open(path);
    setWindowTitle(viewer_.caption());
    // The window takes the new state before the message appears, so the user reads the text over
    // the matching records.
    showViewer();
    showMessage(message);
}

void TMainFrm::BitBtn2Click()
{
    viewer_.clear();
    showViewer();
}

void TMainFrm::BitBtn3Click()
{
    gauge_->setValue(0);
    // The callback runs once the export reports a row. The gauge appears and gets its total at the
    // first report, so an export that ends earlier never shows it.
    const auto message = exportGrid(viewer_.grid(), viewer_.language(), openWorkbook_, [this](int row, int rows) {
        if (gauge_->isHidden()) {
            gauge_->show();
            // The export holds the event loop: the gauge takes its place now, not after it.
            centralWidget()->layout()->activate();
            exportGauge_->start(static_cast<uint64_t>(rows));
        }
        exportGauge_->advance(static_cast<uint64_t>(row));
    });
    gauge_->hide();
    if (message)
        platform::showMessage(this, message->caption, message->text, platform::MsgIcon::Warning);
}

void TMainFrm::BitBtn4Click()
{
    // The pointer may be null, in which case the button does nothing.
    if (curveWindow_)
        curveWindow_->show();
}

void TMainFrm::DShow_FormatChange(int index)
{
    const auto message = viewer_.changeFormat(index);
    // The combo box is set again from the viewer, so if the viewer kept its former format, the box
    // goes back to it as well.
    showViewer();
    showMessage(message);
}

void TMainFrm::BufferNameChange(int index)
{
    const auto message = viewer_.changeBuffer(index);
    showViewer();
    showMessage(message);
}

void TMainFrm::StringGrid1DblClick()
{
    // The editor works on titles handed over here; the viewer gets them back only when
    // RzBackground1DblClick closes the editor.
    titleEditor_->showTitles(viewer_.titles());
    titleEditor_->show();
}

void TMainFrm::RzBackground1DblClick()
{
    titleEditor_->hide();
    viewer_.takeTitles(titleEditor_->titles());
    // The viewer may have put the new titles into its grid, and the view rereads headers and cells
    // only after a model reset.
    model_->refresh();
}

void TMainFrm::N2Click()
{
    // Clicking a checkable action toggles it, so choosing the language already in use would
    // uncheck it; setting both marks restores the pair. setChecked does not emit triggered, so
    // this does not call itself.
    n2_->setChecked(true);
    n3_->setChecked(false);
    FormShow();
}

void TMainFrm::N3Click()
{
    n2_->setChecked(false);
    n3_->setChecked(true);
    FormShow();
}

void TMainFrm::N7Click()
{
    // Qt toggles the action before emitting triggered, so isChecked is already the new choice.
    viewer_.setDynamicLoad(n7_->isChecked());
}

} // namespace dabrin
