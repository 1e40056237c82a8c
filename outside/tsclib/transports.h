// Where a finished label job goes: a CUPS raw queue, a printer's TCP port or a file. The
// administrator picks one in Orvex.ini; a label settings file can only name the CUPS queue.
#pragma once

#include <QByteArray>
#include <QString>

#include <expected>
#include <memory>

namespace platform {
class IniFile;
}

namespace tsclib {

class LabelTransport {
public:
    virtual ~LabelTransport() = default;
    // Blocks until the job is handed over or refused; runs on the spooler's thread.
    virtual std::expected<void, QString> send(const QString &printerName, const QByteArray &job) = 0;
};

// The calls into libcups, behind an interface so that tests never reach a CUPS server.
class CupsApi {
public:
    virtual ~CupsApi() = default;
    // Prints the bytes unfiltered on the queue; the job number, or the server's reason.
    virtual std::expected<int, QString> printRaw(const QString &queue, const QString &title, const QByteArray &job) = 0;
};
// The print server is the one CUPS is set up with unless server names another ("host", or a
// socket path) and port another port. Connecting and each answer wait at most timeoutMs, and the
// whole label at most jobDeadlineMs: past it the label fails with "the print server did not answer".
inline constexpr int kLabelJobDeadlineMs = 15000;
std::unique_ptr<CupsApi> libCups(QString server = {}, int port = 0, int timeoutMs = 5000, int jobDeadlineMs = kLabelJobDeadlineMs);

// CUPS queue names hold no blanks, "/", "#" or control characters; those become "_", so
// "TSC TTP-244 Plus" is the queue "TSC_TTP-244_Plus".
QString cupsQueueName(const QString &printerName);

std::unique_ptr<LabelTransport> cupsTransport(std::unique_ptr<CupsApi> api);
// Connects, writes the job whole and closes; every step bounded by the time-out.
std::unique_ptr<LabelTransport> tcpTransport(QString host, quint16 port, int timeoutMs = 5000);
// Appends each job to the file, so that a run of prints can be read back.
std::unique_ptr<LabelTransport> fileTransport(QString path);

// Section [LabelPrinter] of Orvex.ini: Transport = cups (the default), tcp or file; Host and
// Port (9100) for tcp; File for file. An unknown transport is refused with its reason.
std::expected<std::unique_ptr<LabelTransport>, QString> transportFromSettings(const platform::IniFile &ini);

} // namespace tsclib
