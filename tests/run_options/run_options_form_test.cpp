// The run options dialog over a UseData.mdb in a temporary program folder, with the main window
// stood in for: the restart message only for the operator's change, the empty-value question,
// the edit colours, the delete question, the attach without a server, and what closing hands back.
// Each test scripts the answers of its own message boxes and has its own log of them.
#include "platform/access_database.h"
#include "platform/ini_file.h"
#include "platform/machine_root.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/run_options_form.h"
#include "shell/orvex/user_form_support.h"
#include "tests/support/message_log.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvex {
namespace {

// What the dialog is given and what it hands back are kept in separate fields. The values in
// applied can therefore only have come from the dialog, and options stays as the test set it
// however often the dialog closes.
class FakeMainWindow final : public RunOptionsSite {
public:
    run_options::RunOptions runOptions() const override { return options; }
    void applyRunOptions(const run_options::RunOptions &o) override
    {
        applied = o;
        // The count lets a test tell one hand-back from none or from several with the same values.
        ++applyCount;
    }
    QString connectedHost() const override { return host; }

    run_options::RunOptions options;
    run_options::RunOptions applied;
    int applyCount = 0;
    QString host;
};

class RunOptionsForm : public ::testing::Test {
protected:
    // Everything the dialog depends on is in place before it is built: the program folder, the
    // message log, the answers and the site's values. The answers are a comma-separated list used
    // in the order the boxes appear, so "No,Yes" declines the first question and accepts the
    // second. The options are listed as link mode, start port, remote shutdown, its value and
    // record database.
    void start(const char *answers, run_options::RunOptions options = {})
    {
        ASSERT_TRUE(root_.isValid());
        qputenv("ZEMLOR_ROOT", root_.path().toUtf8());
        qputenv("ZEMLOR_MESSAGE_LOG", log().toUtf8());
        qputenv("ZEMLOR_MESSAGE_ANSWERS", answers);
        // The language is a global that outlives a test, and one test switches it to English, so
        // it is set again each time.
        globals().chineseUI = true;
        site_.options = options;
        site_.host = "Localhost";
        form_ = std::make_unique<TIPaddListFrm>(site_);
        form_->show();
    }
    void TearDown() override
    {
        // The form goes first, while the variables that point it at the temporary folder and log
        // are still set.
        form_.reset();
        for (const char *name : {"ZEMLOR_ROOT", "ZEMLOR_MESSAGE_LOG", "ZEMLOR_MESSAGE_ANSWERS"})
            qunsetenv(name);
    }

    QString log() const { return root_.path() + "/messages.log"; }
    // The log is read afresh on each call and grows through the test, so the counts checked are
    // totals since the start.
    QStringList boxes() const { return test_support::messageBoxes(log()); }

    QTemporaryDir root_;
    FakeMainWindow site_;
    // Declared last and therefore destroyed first, before the site it was built on and the folder
    // it works in.
    std::unique_ptr<TIPaddListFrm> form_;
};

TEST_F(RunOptionsForm, RestartMessageOnlyForTheOperatorsChange)
{
    start("", {1, 3000, 1, 9, 1});
    EXPECT_TRUE(boxes().isEmpty()) << "opening with SQL Server shows no message";
    EXPECT_EQ(form_->SQL_Model->currentIndex(), 1);
    EXPECT_TRUE(form_->AttachButton->isEnabled());
    EXPECT_TRUE(form_->TCPStartPort->isEnabled());
    EXPECT_TRUE(form_->InjStopDV->isEnabled());
    EXPECT_EQ(form_->TCPStartPort->value(), 3000);
    EXPECT_EQ(form_->ConnectLabel->text(), "当前连接:Localhost");

    // Setting the index from code emits the same change signal as a choice by the operator. The
    // form has to tell this apart from filling its own controls, which happened on opening without
    // a message.
    form_->SQL_Model->setCurrentIndex(0);
    // The size is asserted, not just expected, because the next line indexes into the list.
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].toStdString(), "caption=提醒 | text=重启软件后生效！ | buttons=Ok | answer=Ok");
    EXPECT_FALSE(form_->AttachButton->isEnabled());
    // Link mode 0 and shutdown 0 each switch off the number box that belongs to them, without a
    // message.
    form_->LinkMode->setCurrentIndex(0);
    form_->InjStop->setCurrentIndex(0);
    EXPECT_FALSE(form_->TCPStartPort->isEnabled());
    EXPECT_FALSE(form_->InjStopDV->isEnabled());
    EXPECT_EQ(boxes().size(), 1) << "only the record database asks for a restart";

    // Opened again: the values come from the window, and that is no change of the operator's.
    form_->reject();
    // The site still says SQL Server, so refilling moves the combo box from 0 back to 1. That is a
    // real index change and still must not raise the message.
    form_->show();
    EXPECT_EQ(boxes().size(), 1);
}

TEST_F(RunOptionsForm, EmptyNameAsksAndNoKeepsEditing)
{
    start("No,Yes");
    ASSERT_EQ(form_->DBGrid1->rowCount(), 1);
    EXPECT_FALSE(form_->DBEdit1->isEnabled());
    // The edits are pale blue while only showing the current row and turn white while they accept
    // input.
    EXPECT_EQ(form_->DBEdit1->palette().color(QPalette::Base), QColor(0xDC, 0xF0, 0xFF));

    form_->AddButton->click();
    EXPECT_TRUE(form_->DBEdit1->isEnabled());
    EXPECT_EQ(form_->DBEdit1->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_FALSE(form_->AddButton->isEnabled());
    EXPECT_FALSE(form_->DeleteButton->isEnabled());
    EXPECT_TRUE(form_->PostButton->isEnabled());
    form_->DBEdit1->setText("10.0.0.7");

    // The IP is filled in but the name is not, and one empty value is enough for the question.
    form_->PostButton->click();   // No
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].toStdString(),
              "caption=检查输入 | text=您的输入不正确（空值），放弃输入？ | buttons=Yes/No | answer=No");
    EXPECT_EQ(form_->hosts()->state(), run_options::EditState::Inserting);
    EXPECT_TRUE(form_->DBEdit1->isEnabled());
    EXPECT_EQ(form_->DBEdit1->text(), "10.0.0.7") << "the typed IP is kept";

    // The input is as incomplete as before; only the scripted answer differs, and it drops the
    // insert and returns to browsing.
    form_->PostButton->click();   // Yes gives the input up
    EXPECT_EQ(form_->hosts()->state(), run_options::EditState::Browse);
    EXPECT_FALSE(form_->DBEdit1->isEnabled());
    EXPECT_TRUE(form_->AddButton->isEnabled());
    EXPECT_EQ(form_->DBGrid1->rowCount(), 1);
    EXPECT_EQ(form_->DBEdit1->text(), "127.0.0.1") << "the current row is shown again";

    form_->AddButton->click();
    form_->DBEdit1->setText("10.0.0.7");
    form_->DBEdit2->setText("Press");
    form_->PostButton->click();
    // Still two boxes: with both values given, posting asks nothing.
    EXPECT_EQ(boxes().size(), 2);
    ASSERT_EQ(form_->DBGrid1->rowCount(), 2);
    EXPECT_EQ(form_->DBGrid1->item(1, 1)->text(), "Press");
    // The selection moves to the row just posted, index 1 after Localhost.
    EXPECT_EQ(form_->DBGrid1->currentRow(), 1);
}

TEST_F(RunOptionsForm, DeleteAsksFirst)
{
    start("No,Yes");
    form_->DeleteButton->click();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].toStdString(),
              "caption=确认删除 | text=删除的IP不能被恢复，是否删除？ | buttons=Yes/No | answer=No");
    EXPECT_EQ(form_->DBGrid1->rowCount(), 1);
    // Yes removes the only host, so there is no current row left and the edit has nothing to show.
    form_->DeleteButton->click();
    EXPECT_EQ(form_->DBGrid1->rowCount(), 0);
    EXPECT_TRUE(form_->DBEdit1->text().isEmpty());
}

TEST_F(RunOptionsForm, AttachWithoutAServerSaysSoAndStaysOpen)
{
    // The last value selects SQL Server. Without it the attach button would be disabled, and
    // click() on a disabled button does nothing.
    start("", {0, 1, 0, 1, 1});
    // Set after start(), which chooses Chinese. The form is already open, so the message text
    // follows the language at the time of the click.
    globals().chineseUI = false;
    form_->AttachButton->click();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].toStdString(),
              "caption=Remind | text=No SQL Server is configured: set SQLServerConnection in section [Configure] of "
              "Orvex.ini. | buttons=Ok | answer=Ok");
    EXPECT_TRUE(form_->isVisible());

    platform::IniFile ini(platform::programFolder() + "Orvex.ini");
    // The setting is written while the dialog is open, and the next click must find it there. The
    // data source does not exist, so the attach gets past the configuration check and then fails.
    ini.writeString("Configure", "SQLServerConnection", "DSN=zemlor-no-such-source");
    ASSERT_TRUE(ini.save());
    form_->AttachButton->click();
    ASSERT_EQ(boxes().size(), 2);
    // Only the caption and the absence of success are checked, because the reason depends on
    // whether an ODBC driver is available on the machine.
    EXPECT_TRUE(boxes()[1].startsWith("caption=Orvex | text=")) << boxes()[1].toStdString();
    EXPECT_FALSE(boxes()[1].contains("successful"));
    EXPECT_TRUE(form_->isVisible()) << "a database error keeps the dialog open";
}

TEST_F(RunOptionsForm, ClosingHandsTheValuesBackAndKeepsThem)
{
    start("", {0, 1, 0, 1, 0});
    form_->LinkMode->setCurrentIndex(1);
    // The new values differ from those the form opened with, so seeing them in the site and in the
    // ini file shows that the form's controls were read on closing.
    form_->TCPStartPort->setValue(4100);
    form_->InjStop->setCurrentIndex(1);
    form_->InjStopDV->setValue(77);
    form_->AddButton->click();   // an edit left open is given up
    form_->DBEdit1->setText("10.0.0.8");
    form_->DBEdit2->setText("Half");
    form_->CloseButton->click();
    EXPECT_FALSE(form_->isVisible());
    ASSERT_EQ(site_.applyCount, 1);
    EXPECT_EQ(site_.applied.linkMode, 1);
    EXPECT_EQ(site_.applied.tcpStartPort, 4100);
    EXPECT_EQ(site_.applied.injStop, 1);
    EXPECT_EQ(site_.applied.injStopDV, 77);

    // A new object reads the file from disk. The default of -1 is none of the expected values, so
    // a key that was not written fails the check.
    const platform::IniFile ini(platform::programFolder() + "Orvex.ini");
    EXPECT_EQ(ini.readInteger("Configure", "RunModel", -1), 1);
    // The lower-case section name finds the same section, since names are matched without regard
    // to case.
    EXPECT_EQ(ini.readInteger("configure", "TCPStartPort", -1), 4100);
    EXPECT_EQ(ini.readInteger("Configure", "InjStop", -1), 1);
    EXPECT_EQ(ini.readInteger("Configure", "InjStopDV", -1), 77);
    EXPECT_EQ(ini.readInteger("Configure", "SQL_Model", -1), 0);

    form_->show();
    EXPECT_EQ(form_->DBGrid1->rowCount(), 1) << "the half-edited row was not posted";
}

// Kept beside the windows tests: the ODBC driver manager is not built for the sanitizer run.
TEST(SqlServerAttachOverOdbc, AnUnknownDataSourceComesBackAsTheReason)
{
    // The folder need not exist: the attempt ends at the connection, or earlier if the driver is
    // absent, before the files matter.
    const auto unknown = run_options::attachRecordDatabase("DSN=zemlor-no-such-source", run_options::attachFilesFor("/m"));
    ASSERT_FALSE(unknown.has_value());
    if (QSqlDatabase::isDriverAvailable("QODBC")) {
        EXPECT_EQ(unknown.error().kind, run_options::AttachError::Connect);
        EXPECT_FALSE(unknown.error().detail.isEmpty());
    } else {
        EXPECT_EQ(unknown.error().kind, run_options::AttachError::NoDriver);
    }
    // Qt keeps its connections in a process-wide list by name, so one left behind by a failed
    // attach would still be listed here.
    EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty()) << "the attach connection is removed again";
}

// The main window's side: after the dialog its port boxes follow the link mode and its host box
// takes the rows of table Server, keeping what it showed.
TEST(RunOptionsMainWindow, PortBoxesAndHostBoxAfterTheDialog)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // This test has no fixture, so it sets the variables before createForms(), which starts work
    // on the database in the program folder.
    qputenv("ZEMLOR_ROOT", root.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toUtf8());
    qputenv("ZEMLOR_MESSAGE_LOG", (root.path() + "/messages.log").toUtf8());
    createForms(1);
    TMainForm *form = forms().MainForm;
    auto *hosts = form->findChild<QComboBox *>("ComboBox1");
    auto *forwarding = form->findChild<QLineEdit *>("TCPPort");
    auto *link1 = form->findChild<QComboBox *>("ComPort1");
    ASSERT_TRUE(hosts && forwarding && link1);
    // A text that is in no row of the table, so keeping it cannot be mistaken for selecting an
    // item.
    hosts->setEditText("typed host");

    {
        // Through the window's own path, which waits for the database the forms began to make.
        auto database = platform::AccessDatabase::open(userDataPath(), platform::userDataSchema());
        ASSERT_TRUE(database);
        // The editor and then the database go out of scope at the end of this block, before the
        // window is asked to read the new row.
        run_options::HostEditor editor{run_options::ServerHostTable(database->database())};
        ASSERT_TRUE(editor.reload().has_value());
        editor.startAdd();
        ASSERT_EQ(editor.post("10.0.0.5", "Press").outcome, run_options::PostOutcome::Posted);
    }
    struct Case {
        const char *name;
        int linkMode;
        bool forwardingEnabled;
    };
    // Both directions run on one window: the forwarding port is enabled for the remote link and
    // the link's own port box for the local one, so the second case has to undo the first.
    for (const Case c : {Case{"remote", 1, true}, Case{"local", 0, false}}) {
        form->applyRunOptions({c.linkMode, 2000, 0, 1, 0});
        EXPECT_EQ(forwarding->isEnabled(), c.forwardingEnabled) << c.name;
        EXPECT_EQ(link1->isEnabled(), !c.forwardingEnabled) << c.name;
        EXPECT_EQ(form->runOptions().linkMode, c.linkMode) << c.name;
        EXPECT_EQ(form->runOptions().tcpStartPort, 2000) << c.name;
        // Localhost and Press. The count is still 2 on the second pass, so the list is rebuilt and
        // not appended to.
        ASSERT_EQ(hosts->count(), 2) << c.name;
        EXPECT_EQ(hosts->itemText(1), "Press") << c.name;
        EXPECT_EQ(hosts->currentText(), "typed host") << c.name;
    }
    EXPECT_TRUE(form->connectedHost().isEmpty()) << "not connected";
    // The forms are destroyed while the variables and the temporary folder still exist, since both
    // go away after this.
    destroyForms();
    for (const char *name : {"ZEMLOR_ROOT", "XDG_CONFIG_HOME", "ZEMLOR_MESSAGE_LOG"})
        qunsetenv(name);
}

} // namespace
} // namespace orvex
