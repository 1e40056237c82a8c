// The instrument peer of the serial tests: tests/instruments/peers/meter_instrument.py on one end
// of a socat pseudo-terminal pair, COM1 of a machine root of its own on the other.
#pragma once

#include "tests/plc_driver/modbus_peers.h"

#include <memory>
#include <optional>

namespace instrument_peers {

using modbus_peers::kPython;
using modbus_peers::spinUntil;

// Why the peer cannot run here, or nothing when it can.
inline std::optional<QString> missingPeer()
{
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        return QStringLiteral("socat is not installed");
    QProcess probe;
    probe.start(QString::fromLatin1(kPython), {QStringLiteral("-c"), QStringLiteral("import serial")});
    if (!probe.waitForFinished(modbus_peers::kStartMs) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return QStringLiteral("/usr/bin/python3 has no serial module (python3-serial)");
    return std::nullopt;
}

// The pair, the machine root whose COM1 is end A, and the instrument on end B.
struct InstrumentLine {
    modbus_peers::PtyPair pair;
    std::unique_ptr<modbus_peers::MachineRoot> root;
    modbus_peers::Child instrument;

    // kind: "th2817a" or "at682". An error text, or nothing when all runs.
    std::optional<QString> start(const char *kind)
    {
        if (!pair.open())
            return QStringLiteral("socat did not make the pseudo-terminals");
        root = std::make_unique<modbus_peers::MachineRoot>(pair.a());
        const QString script = QStringLiteral(ZEMLOR_SOURCE_DIR "/tests/instruments/peers/meter_instrument.py");
        const auto first = instrument.start(QString::fromLatin1(kPython), {script, pair.b(), QString::fromLatin1(kind)});
        if (first != QStringLiteral("ready"))
            return QStringLiteral("the instrument did not start: ") + instrument.errors();
        return std::nullopt;
    }

    // The next command line the instrument heard, within the bound.
    QString heard()
    {
        return modbus_peers::readLine(instrument.process(), QDeadlineTimer(modbus_peers::kAnswerMs))
            .value_or(QStringLiteral("nothing heard"));
    }
};

} // namespace instrument_peers
