// The run options without a window: the enable rules, values from a hand-edited Orvex.ini, the
// host table's add/edit/post/cancel/delete sequences over a real SQLite UseData.mdb, and the SQL
// Server attach without a configured server.
#include "platform/access_database.h"
#include "shell/run_options/run_options.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace run_options {
namespace {

TEST(RunOptions, EnableRules)
{
    struct Case {
        const char *name;
        RunOptions options;
        // The first three flags are the dialog's own controls; the last two are the main window's
        // port boxes and depend on the link mode alone.
        bool startPort, shutdownValue, attach, forwardingPort, linkPorts;
    };
    // The first case is the base, and each of the others changes one option from it, so a flag
    // that flips can be traced to that option.
    const Case cases[] = {
        {"local, off, Access", {0, 1, 0, 1, 0}, false, false, false, false, true},
        {"remote link: start port and forwarding port", {1, 1, 0, 1, 0}, true, false, false, true, false},
        {"remote shutdown on: its value", {0, 1, 1, 1, 0}, false, true, false, false, true},
        {"SQL Server: the attach button", {0, 1, 0, 1, 1}, false, false, true, false, true},
    };
    for (const Case &c : cases) {
        const Enables e = enablesFor(c.options);
        EXPECT_EQ(e.startPort, c.startPort) << c.name;
        EXPECT_EQ(e.shutdownValue, c.shutdownValue) << c.name;
        EXPECT_EQ(e.attach, c.attach) << c.name;
        const PortBoxes boxes = portBoxesFor(c.options.linkMode);
        EXPECT_EQ(boxes.forwardingPort, c.forwardingPort) << c.name;
        EXPECT_EQ(boxes.linkPorts, c.linkPorts) << c.name;
    }
}

TEST(RunOptions, HandEditedValuesComeIntoRange)
{
    struct Case {
        const char *name;
        RunOptions in;
        RunOptions out;
    };
    // Numbers move to the nearer end of 1 to 65535, so 0 becomes 1 and 70000 becomes 65535. Modes
    // do not: 7, -1 and 3 all become 0, the first item, even though 1 would be nearer to 7.
    const Case cases[] = {
        {"in range stays", {1, 5000, 1, 7, 1}, {1, 5000, 1, 7, 1}},
        {"port 0 and shutdown value 0 become 1", {0, 0, 0, 0, 0}, {0, 1, 0, 1, 0}},
        {"past 65535 becomes 65535", {0, 70000, 0, 99999, 0}, {0, 65535, 0, 65535, 0}},
        {"an unknown mode is the first item", {7, 1, -1, 1, 3}, {0, 1, 0, 1, 0}},
    };
    for (const Case &c : cases) {
        const RunOptions o = clamped(c.in);
        EXPECT_EQ(o.linkMode, c.out.linkMode) << c.name;
        EXPECT_EQ(o.tcpStartPort, c.out.tcpStartPort) << c.name;
        EXPECT_EQ(o.injStop, c.out.injStop) << c.name;
        EXPECT_EQ(o.injStopDV, c.out.injStopDV) << c.name;
        EXPECT_EQ(o.sqlModel, c.out.sqlModel) << c.name;
    }
}

// Each test works on a new database file of its own, which starts with the single host Localhost.
class HostTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QString error;
        database_ = platform::AccessDatabase::open(dir_.filePath("UseData.mdb"), platform::userDataSchema(), platform::Language::English, &error);
        ASSERT_TRUE(database_) << error.toStdString();
        editor_ = std::make_unique<HostEditor>(ServerHostTable(database_->database()));
        // The rows are empty until the first reload, and the tests address them by index, so this
        // has to succeed before any of them begins.
        ASSERT_TRUE(editor_->reload().has_value());
    }

    // Reads the editor's rows in their order, not the table, so a test that wants to see what was
    // stored reloads first.
    QStringList names() const
    {
        QStringList all;
        for (const HostRow &row : editor_->rows())
            all << row.name;
        return all;
    }

    QTemporaryDir dir_;
    std::unique_ptr<platform::AccessDatabase> database_;
    // Members are destroyed in reverse order: the editor, then the database it works through, then
    // the folder with the file.
    std::unique_ptr<HostEditor> editor_;
};

TEST_F(HostTable, EmptyValueKeepsEditingUntilGivenOrPosted)
{
    ASSERT_EQ(names(), QStringList{"Localhost"});
    struct Step {
        const char *name;
        QString ip, hostName;
        PostOutcome outcome;
        EditState after;
    };
    // Called once for all the steps. Each refused post has to leave the editor inserting, or the
    // later ones would fail for want of an edit.
    editor_->startAdd();
    // The steps build on each other and their order matters: the valid post comes last because it
    // ends the edit.
    const Step steps[] = {
        {"empty name asks", "10.0.0.9", "", PostOutcome::EmptyValue, EditState::Inserting},
        {"empty IP asks", "", "Press", PostOutcome::EmptyValue, EditState::Inserting},
        {"blanks are empty too", "10.0.0.9", "   ", PostOutcome::EmptyValue, EditState::Inserting},
        {"both given posts", "10.0.0.9", "Press", PostOutcome::Posted, EditState::Browse},
    };
    for (const Step &s : steps) {
        const PostResult r = editor_->post(s.ip, s.hostName);
        EXPECT_EQ(r.outcome, s.outcome) << s.name;
        EXPECT_EQ(editor_->state(), s.after) << s.name;
    }
    EXPECT_EQ(names(), (QStringList{"Localhost", "Press"}));
    // The values are good, but the editor is back in Browse. This is a failure, not the
    // empty-value question.
    EXPECT_EQ(editor_->post("1.2.3.4", "Late").outcome, PostOutcome::Failed) << "nothing is being edited";
}

TEST_F(HostTable, OnlyAddressesAndHostNamesArePosted)
{
    struct Case {
        const char *ip;
        PostOutcome outcome;
    };
    const Case cases[] = {
        {"999.1.1.1", PostOutcome::BadHost},   {"10.0.0.256", PostOutcome::BadHost}, {"10.0.0", PostOutcome::BadHost},
        {"10..0.1", PostOutcome::BadHost},     {"10.0.0.1.", PostOutcome::BadHost},  {"panel one", PostOutcome::BadHost},
        {"-panel.local", PostOutcome::BadHost}, {"面板", PostOutcome::BadHost},
        {"192.168.1.254", PostOutcome::Posted}, {"panel-2.plant.local", PostOutcome::Posted}, {"Localhost", PostOutcome::Posted},
    };
    for (const Case &c : cases) {
        editor_->startAdd();
        const PostResult r = editor_->post(c.ip, "Press");
        EXPECT_EQ(r.outcome, c.outcome) << c.ip;
        EXPECT_EQ(editor_->state(), c.outcome == PostOutcome::Posted ? EditState::Browse : EditState::Inserting) << c.ip;
        // Only a refused host carries the typed text back in the error field, for the message to
        // show.
        if (c.outcome == PostOutcome::BadHost) {
            EXPECT_EQ(r.error, QString::fromUtf8(c.ip)) << "the message names what was typed";
        }
        // Ends the edit that a refused host left open, so the next case starts from Browse. After
        // a posted host there is no edit left, and the row stays.
        editor_->cancel();
    }
    // The three posted hosts share the name Press, so a name may occur more than once.
    EXPECT_EQ(editor_->rows().size(), 4u) << "Localhost and the three good hosts";
}

TEST_F(HostTable, EditCancelDeleteSequence)
{
    editor_->startAdd();
    ASSERT_EQ(editor_->post("10.0.0.2", "Line 2").outcome, PostOutcome::Posted);
    // Rows are addressed by position: 0 is Localhost and 1 is the host just added.
    ASSERT_TRUE(editor_->startEdit(1));
    editor_->cancel();
    EXPECT_EQ(names(), (QStringList{"Localhost", "Line 2"})) << "a cancelled edit changes nothing";

    ASSERT_TRUE(editor_->startEdit(1));
    const PostResult edited = editor_->post("10.0.0.3", "Line 3");
    ASSERT_EQ(edited.outcome, PostOutcome::Posted);
    // The result names the row the edit ended on, and an edited row keeps its place.
    EXPECT_EQ(edited.row, 1);
    EXPECT_EQ(editor_->rows()[1].ip, "10.0.0.3");

    ASSERT_TRUE(editor_->remove(0).has_value());
    EXPECT_EQ(names(), QStringList{"Line 3"});
    // An index past the end is refused by both calls, and the refused edit does not change the
    // state.
    EXPECT_FALSE(editor_->remove(5).has_value());
    EXPECT_FALSE(editor_->startEdit(5));
    EXPECT_EQ(editor_->state(), EditState::Browse);
}

TEST_F(HostTable, TextsReachTheTableAsValues)
{
    // The text holds both kinds of quote, a statement end and a comment mark. If it were pasted
    // into the SQL it would break the statement; bound as a value it comes back unchanged.
    const QString name = "O'Brien\"); DROP TABLE Server; --";
    editor_->startAdd();
    ASSERT_EQ(editor_->post("10.0.0.1", name).outcome, PostOutcome::Posted);
    // Reading the table again makes sure that the name compared is the stored one and not the
    // editor's copy.
    ASSERT_TRUE(editor_->reload().has_value());
    EXPECT_EQ(names(), (QStringList{"Localhost", name}));
}

TEST_F(HostTable, ARefusedPostKeepsTheEdit)
{
    editor_->startAdd();
    // The table is dropped behind the editor's back on the same connection. The input passes the
    // editor's own checks, so the failure comes from the database.
    QSqlQuery(database_->database()).exec("DROP TABLE Server");
    const PostResult r = editor_->post("10.0.0.1", "Press");
    EXPECT_EQ(r.outcome, PostOutcome::Failed);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(editor_->state(), EditState::Inserting) << "the operator's input is still there to post again";
}

TEST(SqlServerAttach, FilesAndFailuresBeforeAnyServer)
{
    const AttachFiles files = attachFilesFor("/m/drive_c/Windows/System32");
    // The two file names are fixed and only the folder is taken from the argument.
    EXPECT_EQ(files.database, "Orvex");
    EXPECT_EQ(files.dataFile, "/m/drive_c/Windows/System32/Orvex_Data.MDF");
    EXPECT_EQ(files.logFile, "/m/drive_c/Windows/System32/Orvex_Log.LDF");

    // A connection string of blanks counts as none. This is decided before a driver is looked for,
    // so the result is the same on a machine without ODBC.
    const auto none = attachRecordDatabase("  ", files);
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error().kind, AttachError::NotConfigured);
}

} // namespace
} // namespace run_options
