// The run options without a window: the values the dialog edits, their enable rules, the host list
// of table Server with its add/edit/post sequence, and the record database attach to SQL Server.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include <cstdint>
#include <expected>
#include <vector>

namespace run_options {

// What Orvex.ini keeps of the dialog (keys RunModel, TCPStartPort, InjStop, InjStopDV, SQL_Model).
struct RunOptions {
    int linkMode = 0;        // 0 local, 1 remote: the router start port plus the forwarding port
    int tcpStartPort = 1;    // 1..65535
    int injStop = 0;         // remote shutdown by $8255: 0 off, 1 on
    int injStopDV = 1;       // the value of $8255 that shuts down, 1..65535
    int sqlModel = 0;        // record database: 0 Access, 1 SQL Server
};

// Values read from a hand-edited Orvex.ini brought into the ranges the dialog's boxes take.
RunOptions clamped(RunOptions options);

struct Enables {
    bool startPort = false;       // the start-port label and TCPStartPort
    bool shutdownValue = false;   // the remote-shutdown label and InjStopDV
    bool attach = false;          // the SQL Server attach button
};
Enables enablesFor(const RunOptions &options);

// The main window's boxes after the dialog: the forwarding-port edit in remote mode, the two
// link port boxes otherwise.
struct PortBoxes {
    bool forwardingPort = false;
    bool linkPorts = false;
};
PortBoxes portBoxesFor(int linkMode);

struct HostRow {
    int64_t id = 0;   // the row's rowid, which the edits and the delete address
    QString ip;
    QString name;
};

// Table Server (IP, Name) of UseData.mdb; every value reaches the database bound.
class ServerHostTable {
public:
    explicit ServerHostTable(QSqlDatabase database) : database_(std::move(database)) {}

    std::expected<std::vector<HostRow>, QString> rows() const;
    std::expected<int64_t, QString> append(const QString &ip, const QString &name) const;
    std::expected<void, QString> update(int64_t id, const QString &ip, const QString &name) const;
    std::expected<void, QString> remove(int64_t id) const;

private:
    QSqlDatabase database_;
};

enum class EditState { Browse, Inserting, Editing };

enum class PostOutcome {
    Posted,
    EmptyValue,   // IP or Name is empty: the dialog asks whether to give up; the edit stays open
    BadHost,      // IP is no address or host name (error holds it): said so; the edit stays open
    Failed,       // the database refused: the edit stays open, the error is shown
};

struct PostResult {
    PostOutcome outcome = PostOutcome::Failed;
    QString error;
    int row = -1;     // the posted row's index in rows()
};

// The dialog's add, edit, post, cancel and delete over the host table.
class HostEditor {
public:
    explicit HostEditor(ServerHostTable table) : table_(std::move(table)) {}

    std::expected<void, QString> reload();
    const std::vector<HostRow> &rows() const { return rows_; }
    EditState state() const { return state_; }
    int editedRow() const { return editedRow_; }

    void startAdd();
    bool startEdit(int row);
    PostResult post(const QString &ip, const QString &name);
    void cancel();
    std::expected<void, QString> remove(int row);

private:
    ServerHostTable table_;
    std::vector<HostRow> rows_;
    EditState state_ = EditState::Browse;
    int editedRow_ = -1;
};

// Attaching the record database files to a local SQL Server as database "Orvex".
struct AttachFiles {
    QString database = QStringLiteral("Orvex");
    QString dataFile;   // <system folder>/Orvex_Data.MDF
    QString logFile;    // <system folder>/Orvex_Log.LDF
};
AttachFiles attachFilesFor(const QString &systemFolder);

enum class AttachError { NotConfigured, NoDriver, Connect, Statement };
struct AttachFailure {
    AttachError kind = AttachError::NotConfigured;
    QString detail;   // the driver's text
};

// The Orvex.ini key (section Configure) that holds the ODBC connection to SQL Server: a data
// source name or a whole connection string, with Windows authentication where the server has it
// ("Trusted_Connection=yes"). Empty: no SQL Server is configured.
inline const QString kSqlServerConnectionKey = QStringLiteral("SQLServerConnection");

// Runs sp_attach_db over Qt's ODBC driver with the names bound as parameters.
std::expected<void, AttachFailure> attachRecordDatabase(const QString &connection, const AttachFiles &files);

} // namespace run_options
