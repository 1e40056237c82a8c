/*
 * Runs a modal dialog with two halves: a table of server hosts edited through a HostEditor, and a
 * few run options held in boxes. FormShow fills both halves from site_ and the user database;
 * FormClose gives up an open edit, releases the database and passes the options to site_ and
 * Orvex.ini. In between, the editor's state decides whether the two edit lines follow the selected
 * row or hold the user's input, and GoEditState and leaveEditState switch the controls to match.
 * The editor works on the open database, so it is created after it and dropped before it.
 */
#include "shell/orvex/run_options_form.h"

#include "platform/access_database.h"
#include "platform/ini_file.h"
#include "platform/machine_root.h"
#include "platform/message_box.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_settings.h"
#include "shell/orvex/user_form_support.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orvex {

namespace {

// The edits' colours: white while a row is edited, light blue ($FFF0DC, blue-green-red) otherwise.
const QColor kEditingColour(0xFF, 0xFF, 0xFF);
const QColor kBrowsingColour(0xDC, 0xF0, 0xFF);

void paintEdit(QLineEdit *edit, const QColor &colour)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, colour);
    // The edits are disabled while rows are only browsed, so the colour has to hold in the
    // disabled group of the palette as well.
    palette.setColor(QPalette::Disabled, QPalette::Base, colour);
    edit->setPalette(palette);
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QComboBox *box(QWidget *parent, const char *name, const QStringList &items)
{
    auto *b = new QComboBox(parent);
    b->setObjectName(QLatin1String(name));
    b->addItems(items);
    // StrongFocus takes focus by Tab and by click, but not by the mouse wheel.
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

QSpinBox *portBox(QWidget *parent, const char *name)
{
    auto *b = new QSpinBox(parent);
    b->setObjectName(QLatin1String(name));
    // The box pulls a value outside the range to the nearest end: 0 becomes 1 and 70000 becomes
    // 65535. The shutdown value uses this box too, so 0 cannot be chosen there.
    b->setRange(1, 65535);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

// The site is held by reference and is called as late as FormClose, so it must outlive the
// dialog's last close.
TIPaddListFrm::TIPaddListFrm(RunOptionsSite &site, QWidget *parent) : QDialog(parent), site_(site)
{
    setObjectName(QStringLiteral("IPaddListFrm"));
    setProperty("formClass", QStringLiteral("TIPaddListFrm"));
    setWindowTitle(QStringLiteral("系统运行选项"));
    setModal(true);
    FormCreate();
}

TIPaddListFrm::~TIPaddListFrm() = default;

// Builds the controls once, in the constructor. Values are not set here but in FormShow, so one
// dialog object can be shown repeatedly.
void TIPaddListFrm::FormCreate()
{
    auto *layout = new QVBoxLayout(this);

    auto *hostsBox = new QGroupBox(QStringLiteral("服务器主机列表"), this);
    hostsBox->setObjectName(QStringLiteral("GroupBox1"));
    auto *hostsLayout = new QGridLayout(hostsBox);
    DBGrid1 = new QTableWidget(0, 2, hostsBox);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("IP"), QStringLiteral("Name")});
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are not edited in place: changes go through the two edit lines and the editor, which
    // checks them before they reach the table.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The row numbers of the signal are dropped, because showCurrentRow asks the grid itself.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this] { showCurrentRow(); });
    hostsLayout->addWidget(DBGrid1, 0, 0, 1, 4);
    hostsLayout->addWidget(label(hostsBox, "Label1", QStringLiteral("IP地址:")), 1, 0);
    DBEdit1 = new QLineEdit(hostsBox);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    hostsLayout->addWidget(DBEdit1, 1, 1);
    hostsLayout->addWidget(label(hostsBox, "Label2", QStringLiteral("名称:")), 1, 2);
    DBEdit2 = new QLineEdit(hostsBox);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    hostsLayout->addWidget(DBEdit2, 1, 3);
    for (QLineEdit *edit : {DBEdit1, DBEdit2})
        enterFreeTextOnClick(edit);

    auto *hostButtons = new QHBoxLayout;
    AddButton = button(hostsBox, "AddButton", QStringLiteral("添加"));
    DeleteButton = button(hostsBox, "DeleteButton", QStringLiteral("删除"));
    EditButton = button(hostsBox, "EditButton", QStringLiteral("修改"));
    PostButton = button(hostsBox, "PostButton", QStringLiteral("提交数据"));
    CancelButton = button(hostsBox, "CancelButton", QStringLiteral("放弃提交"));
    for (QPushButton *b : {AddButton, DeleteButton, EditButton, PostButton, CancelButton})
        hostButtons->addWidget(b);
    hostsLayout->addLayout(hostButtons, 2, 0, 1, 4);
    connect(AddButton, &QPushButton::clicked, this, &TIPaddListFrm::AddButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TIPaddListFrm::DeleteButtonClick);
    connect(EditButton, &QPushButton::clicked, this, &TIPaddListFrm::EditButtonClick);
    connect(PostButton, &QPushButton::clicked, this, &TIPaddListFrm::PostButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TIPaddListFrm::CancelButtonClick);
    layout->addWidget(hostsBox);

    auto *runBox = new QGroupBox(QStringLiteral("运行设置"), this);
    runBox->setObjectName(QStringLiteral("GroupBox2"));
    auto *runLayout = new QGridLayout(runBox);
    // One row per setting: its label, its box, and what the box enables (a label and a value, or
    // the attach button across both columns).
    int row = 0;
    // Each call fills one grid row and moves on to the next, so the order of the calls is the
    // order on the screen. With no value widget, the third widget spans columns 2 and 3.
    auto addRow = [runLayout, &row](QWidget *name, QWidget *choice, QWidget *enabled, QWidget *value) {
        runLayout->addWidget(name, row, 0);
        runLayout->addWidget(choice, row, 1);
        runLayout->addWidget(enabled, row, 2, 1, value == nullptr ? 2 : 1);
        if (value != nullptr)
            runLayout->addWidget(value, row, 3);
        ++row;
    };
    LinkMode = box(runBox, "LinkMode", {QStringLiteral("本地"), QStringLiteral("远程")});
    StartPortLabel = label(runBox, "StartPortLabel", QStringLiteral("路由起始端口:"));
    TCPStartPort = portBox(runBox, "TCPStartPort");
    addRow(label(runBox, "Label3", QStringLiteral("连接方式:")), LinkMode, StartPortLabel, TCPStartPort);
    InjStop = box(runBox, "InjStop", {QStringLiteral("不用"), QStringLiteral("使用")});
    InjStopLabel = label(runBox, "InjStopLabel", QStringLiteral("当$8255等于         系统自动关机"));
    InjStopDV = portBox(runBox, "InjStopDV");
    addRow(label(runBox, "Label4", QStringLiteral("远程关机:")), InjStop, InjStopLabel, InjStopDV);
    SQL_Model = box(runBox, "SQL_Model", {QStringLiteral("Access"), QStringLiteral("SQL Server")});
    AttachButton = button(runBox, "AttachButton", QStringLiteral("安装数据文件到 SQL Server"));
    addRow(label(runBox, "Label5", QStringLiteral("记录数据库:")), SQL_Model, AttachButton, nullptr);
    // Connected only now that the boxes are filled. Adding items to an empty combo box moves its
    // index to 0 and signals it, which would run these slots while other boxes they read through
    // options() do not exist yet, and SQL_ModelChange would show its message.
    connect(LinkMode, &QComboBox::currentIndexChanged, this, &TIPaddListFrm::LinkModeChange);
    connect(InjStop, &QComboBox::currentIndexChanged, this, &TIPaddListFrm::InjStopChange);
    connect(SQL_Model, &QComboBox::currentIndexChanged, this, &TIPaddListFrm::SQL_ModelChange);
    connect(AttachButton, &QPushButton::clicked, this, &TIPaddListFrm::AttachButtonClick);
    layout->addWidget(runBox);

    auto *foot = new QHBoxLayout;
    ConnectLabel = label(this, "ConnectLabel", QStringLiteral("当前连接:"));
    foot->addWidget(ConnectLabel, 1);
    CloseButton = button(this, "CloseButton", QStringLiteral("关闭(&C)"));
    // QDialog::reject ends in done, so the button, like the Escape key, passes through FormClose.
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    foot->addWidget(CloseButton);
    layout->addLayout(foot);

    // Needs the buttons, the edits and the grid, so it comes after they are created. The dialog
    // starts in the browsing state.
    leaveEditState();
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centred and raised by 100 pixels, but not above the usable area. A dialog 560 high in an
        // area of 1040 goes to y = 140; in an area of 600 the sum gives -80 and the top edge, 0,
        // is used.
        move(area.x() + (area.width() - width()) / 2, std::max(area.y(), area.y() + (area.height() - height()) / 2 - 100));
    }
}

// An index of -1 means that a box shows no choice. Setting it to 0 also signals the change, so the
// controls that depend on the box are enabled or disabled to match. A box that already has a
// choice, or has no items, is left as it is.
void TIPaddListFrm::selectFirstItemsWhenEmpty()
{
    for (QComboBox *b : {LinkMode, InjStop}) {
        if (b->currentIndex() < 0 && b->count() > 0)
            b->setCurrentIndex(0);
    }
}

// Only index 1 counts as the second choice. Index 0 and an empty selection (-1) both give 0, so
// the result never carries a negative mode.
run_options::RunOptions TIPaddListFrm::options() const
{
    run_options::RunOptions o;
    o.linkMode = LinkMode->currentIndex() == 1 ? 1 : 0;
    o.tcpStartPort = TCPStartPort->value();
    o.injStop = InjStop->currentIndex() == 1 ? 1 : 0;
    o.injStopDV = InjStopDV->value();
    o.sqlModel = SQL_Model->currentIndex() == 1 ? 1 : 0;
    return o;
}

void TIPaddListFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TIPaddListFrm::FormShow()
{
    // Setting SQL_Model below can signal a change. While this flag is set, SQL_ModelChange leaves
    // out its restart message, which is meant for a change by the user.
    settingUp_ = true;
    // Clamped before use, because the stored modes serve directly as combo box indexes.
    const run_options::RunOptions o = run_options::clamped(site_.runOptions());
    LinkMode->setCurrentIndex(o.linkMode);
    TCPStartPort->setValue(o.tcpStartPort);
    InjStop->setCurrentIndex(o.injStop);
    InjStopDV->setValue(o.injStopDV);
    SQL_Model->setCurrentIndex(o.sqlModel);
    // Called by hand because setCurrentIndex signals only a real change: a box already at the
    // stored index would leave its dependent controls in their old state.
    LinkModeChange();
    InjStopChange();
    SQL_ModelChange();
    settingUp_ = false;

    const QString host = site_.connectedHost();
    ConnectLabel->setText(uiText(QStringLiteral("当前连接:"), QStringLiteral("Current connection:")) + host);

    QString error;
    database_ = openUserData(&error);
    // Without the database the dialog stays open for the run options. The grid is emptied and
    // editor_ stays null, which the host button handlers check for, directly or through
    // currentRow, before they use it.
    if (!database_) {
        editor_.reset();
        DBGrid1->setRowCount(0);
        showDatabaseError(error);
        return;
    }
    editor_ = std::make_unique<run_options::HostEditor>(run_options::ServerHostTable(database_->database()));
    // A failed reload is reported but does not stop the setup: the grid then shows whatever rows
    // the editor holds.
    if (const auto loaded = editor_->reload(); !loaded)
        showDatabaseError(loaded.error());
    leaveEditState();
    showRows(0);
}

// QDialog's accept and reject both come through here. FormClose runs first, so that the options
// are already applied when the base class hides the dialog and exec returns to its caller.
void TIPaddListFrm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TIPaddListFrm::FormClose()
{
    // A row still being edited is given up, as closing the data set does.
    if (editor_ && editor_->state() != run_options::EditState::Browse)
        editor_->cancel();
    // The editor goes before the database, since its host table works on that connection.
    editor_.reset();
    database_.reset();
    leaveEditState();
    const run_options::RunOptions o = options();
    // Applied to the running program before the file is written, so a failed write costs only the
    // stored copy and ends in a warning.
    site_.applyRunOptions(o);
    // Kept at once, so that the choice survives an end of the program without its close.
    platform::IniFile ini(orvexIniPath());
    writeRunOptions(ini, o);
    if (!ini.save())
        platform::showMessage(this, QStringLiteral("Orvex"),
                              uiText(QStringLiteral("运行选项未能写入 Orvex.ini"), QStringLiteral("The run options could not be written to Orvex.ini")),
                              platform::MsgIcon::Warning);
}

// Gives -1 when there is no editor, no selected row, or a grid row the editor does not have: with
// three rows, 3 gives -1. The sign is tested before the cast, as a negative number would turn into
// a huge size_t.
int TIPaddListFrm::currentRow() const
{
    const int row = DBGrid1->currentRow();
    return editor_ && row >= 0 && static_cast<size_t>(row) < editor_->rows().size() ? row : -1;
}

void TIPaddListFrm::showRows(int current)
{
    // Stands in for the rows when there is no editor, so the code below clears the grid without a
    // case of its own.
    const std::vector<run_options::HostRow> empty;
    const auto &rows = editor_ ? editor_->rows() : empty;
    // Rebuilding the grid would signal changes of the current cell while rows are half filled.
    // They are held back, and showCurrentRow is called once at the end instead.
    const QSignalBlocker blocker(DBGrid1);
    DBGrid1->setRowCount(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        DBGrid1->setItem(static_cast<int>(i), 0, new QTableWidgetItem(rows[i].ip));
        DBGrid1->setItem(static_cast<int>(i), 1, new QTableWidgetItem(rows[i].name));
    }
    // The wanted row is pulled into range: after the last of five rows is deleted, 4 becomes 3,
    // and -1 becomes 0.
    if (!rows.empty())
        DBGrid1->setCurrentCell(std::clamp(current, 0, static_cast<int>(rows.size()) - 1), 0);
    showCurrentRow();
}

void TIPaddListFrm::showCurrentRow()
{
    // During an edit the two lines hold the user's input, which a refresh from the table would
    // overwrite.
    if (editor_ && editor_->state() != run_options::EditState::Browse)
        return;
    const int row = currentRow();
    // A row of 0 or more also proves that the editor exists, so it is used only then.
    DBEdit1->setText(row < 0 ? QString() : editor_->rows()[static_cast<size_t>(row)].ip);
    DBEdit2->setText(row < 0 ? QString() : editor_->rows()[static_cast<size_t>(row)].name);
}

// The grid is locked so that the selection cannot move away from the row being edited. The edits
// must be enabled before setFocus, because a disabled widget does not take the focus.
void TIPaddListFrm::GoEditState()
{
    AddButton->setEnabled(false);
    DeleteButton->setEnabled(false);
    EditButton->setEnabled(false);
    for (QLineEdit *edit : {DBEdit1, DBEdit2}) {
        paintEdit(edit, kEditingColour);
        edit->setEnabled(true);
    }
    PostButton->setEnabled(true);
    CancelButton->setEnabled(true);
    DBGrid1->setEnabled(false);
    DBEdit1->setFocus();
}

// Switches the controls only. The editor itself must be back in Browse before showRows is called,
// or showCurrentRow returns early and the edit lines keep the old input.
void TIPaddListFrm::leaveEditState()
{
    AddButton->setEnabled(true);
    DeleteButton->setEnabled(true);
    EditButton->setEnabled(true);
    for (QLineEdit *edit : {DBEdit1, DBEdit2}) {
        edit->setEnabled(false);
        paintEdit(edit, kBrowsingColour);
    }
    PostButton->setEnabled(false);
    CancelButton->setEnabled(false);
    DBGrid1->setEnabled(true);
}

// The lines are cleared because they still show the selected row, whose values would otherwise be
// the start of the new one.
void TIPaddListFrm::AddButtonClick()
{
    if (!editor_)
        return;
    GoEditState();
    editor_->startAdd();
    DBEdit1->clear();
    DBEdit2->clear();
}

void TIPaddListFrm::EditButtonClick()
{
    // With no row selected, startEdit is given -1. The controls switch only when it succeeds; the
    // edit lines already show the row's values from showCurrentRow.
    if (!editor_ || !editor_->startEdit(currentRow()))
        return;
    GoEditState();
}

// Only a successful post leaves the edit state directly. After a bad host or a database failure
// the input stays in the lines to be corrected, posted again or cancelled. For an empty value the
// user chooses between giving up, which runs the cancel path, and going on.
void TIPaddListFrm::PostButtonClick()
{
    if (!editor_)
        return;
    const run_options::PostResult result = editor_->post(DBEdit1->text(), DBEdit2->text());
    switch (result.outcome) {
    case run_options::PostOutcome::Posted:
        leaveEditState();
        showRows(result.row);
        return;
    case run_options::PostOutcome::EmptyValue:
        if (platform::askYesNo(this, uiText(QStringLiteral("检查输入"), QStringLiteral("Check input")),
                               uiText(QStringLiteral("您的输入不正确（空值），放弃输入？"),
                                      QStringLiteral("Your input is incorrect (empty value), give up input?"))))
            CancelButtonClick();
        else
            DBEdit1->setFocus();
        return;
    case run_options::PostOutcome::BadHost:
        platform::showMessage(this, uiText(QStringLiteral("检查输入"), QStringLiteral("Check input")),
                              uiText(QStringLiteral("IP 地址或主机名不正确: "), QStringLiteral("Not an IP address or host name: "))
                                  + result.error,
                              platform::MsgIcon::Warning);
        DBEdit1->setFocus();
        return;
    case run_options::PostOutcome::Failed:
        showDatabaseError(result.error);
        return;
    }
}

void TIPaddListFrm::CancelButtonClick()
{
    if (!editor_)
        return;
    // Read before cancel, which ends the edit. A negative value means that no existing row was
    // being edited, and the grid's own selection is kept.
    const int row = editor_->editedRow();
    editor_->cancel();
    leaveEditState();
    showRows(row < 0 ? DBGrid1->currentRow() : row);
}

void TIPaddListFrm::DeleteButtonClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // The last argument makes No the preset answer, so a hasty Enter does not delete the host.
    if (!platform::askYesNo(this, uiText(QStringLiteral("确认删除"), QStringLiteral("Confirm deletion")),
                            uiText(QStringLiteral("删除的IP不能被恢复，是否删除？"),
                                   QStringLiteral("The deleted IP can not be recovered, is it deleted?")),
                            platform::MsgButton::No))
        return;
    if (const auto removed = editor_->remove(row); !removed)
        showDatabaseError(removed.error());
    // Also runs after a failed removal, to bring the grid back in line with the editor. After a
    // success the same index selects the row that followed the deleted one, or the new last row.
    showRows(row);
}

void TIPaddListFrm::AttachButtonClick()
{
    // Read from the file at each click, so a connection string entered in Orvex.ini while the
    // dialog is open is used without a restart.
    const platform::IniFile ini(orvexIniPath());
    const QString connection = ini.readString(QStringLiteral("Configure"), run_options::kSqlServerConnectionKey, QString());
    const auto attached = run_options::attachRecordDatabase(connection, run_options::attachFilesFor(platform::systemFolder()));
    if (attached) {
        platform::showMessage(this, QStringLiteral("Remind"), QStringLiteral("The database installation is successful!"));
        return;
    }
    switch (attached.error().kind) {
    case run_options::AttachError::NotConfigured:
        platform::showMessage(this, uiText(QStringLiteral("提醒"), QStringLiteral("Remind")),
                              uiText(QStringLiteral("没有配置 SQL Server：请在 Orvex.ini 的 [Configure] 中设置 SQLServerConnection。"),
                                     QStringLiteral("No SQL Server is configured: set SQLServerConnection in section [Configure] of Orvex.ini.")));
        return;
    case run_options::AttachError::NoDriver:
        showDatabaseError(uiText(QStringLiteral("没有安装 Qt 的 ODBC 数据库驱动"), QStringLiteral("Qt's ODBC database driver is not installed")));
        return;
    // Both kinds bring their own text in detail, while the two cases above are worded here.
    case run_options::AttachError::Connect:
    case run_options::AttachError::Statement:
        showDatabaseError(attached.error().detail);
        return;
    }
}

void TIPaddListFrm::LinkModeChange()
{
    const bool on = run_options::enablesFor(options()).startPort;
    StartPortLabel->setEnabled(on);
    TCPStartPort->setEnabled(on);
}

void TIPaddListFrm::InjStopChange()
{
    const bool on = run_options::enablesFor(options()).shutdownValue;
    InjStopLabel->setEnabled(on);
    InjStopDV->setEnabled(on);
}

void TIPaddListFrm::SQL_ModelChange()
{
    // The button's state is set during FormShow too; only the message depends on settingUp_.
    AttachButton->setEnabled(run_options::enablesFor(options()).attach);
    if (!settingUp_)
        platform::showMessage(this, uiText(QStringLiteral("提醒"), QStringLiteral("Remind")),
                              uiText(QStringLiteral("重启软件后生效！"), QStringLiteral("After restarting the software, it takes effect!")));
}

void TIPaddListFrm::showDatabaseError(const QString &text)
{
    platform::showMessage(this, QStringLiteral("Orvex"), text, platform::MsgIcon::Error);
}

} // namespace orvex
