// The rows of the PLC protocol list, as the link boxes show them.
#pragma once

#include <QStringList>

namespace merlo {

// Builds the 26 protocol names anew on each call, in a fixed order that gives a name its row,
// counted from 0. Adding a name anywhere but at the end shifts the rows after it, which matters to
// whatever keeps a row number. The spellings are uneven, with "ModBus" beside "Modbus" and two
// spaces in "Modbus Slave  (TCP/IP)", so a comparison by text must use them exactly.
inline QStringList plcProtocolNames()
{
    return {QStringLiteral("Velno vn Series"), QStringLiteral("Mitsubishi FX Series"), QStringLiteral("Mitsubishi FX2N"),
            QStringLiteral("Drevant PLC(2N)"), QStringLiteral("Drevant PLC(3G)/FX3UC"),
            QStringLiteral("Mitsubishi FX3UC-485ADP/422BD"), QStringLiteral("Mitsubishi MELSEC-Q(CPU)"),
            QStringLiteral("Mitsubishi MELSEC-Q00(CPU)"), QStringLiteral("Free Protocol"),
            QStringLiteral("Omron C/CPM Series"), QStringLiteral("Omron CP/CS/CJ Series"),
            QStringLiteral("Siemens S7-300 Series"), QStringLiteral("Siemens S7-200 Series"),
            QStringLiteral("ModBus RTU Master"), QStringLiteral("Modbus RTU Slave"), QStringLiteral("Modbus ASCII Slave"),
            QStringLiteral("Telemecanique TSX Micro"), QStringLiteral("LG Master-K80/120 Series"),
            QStringLiteral("Delta DVP Series"), QStringLiteral("Panasonic FP Series"), QStringLiteral("MS7120/LV-909"),
            QStringLiteral("Vigor M/VB/VH Series"), QStringLiteral("Fatek FB Series"),
            QStringLiteral("Modbus Master (TCP/IP)"), QStringLiteral("Modbus Slave  (TCP/IP)"),
            QStringLiteral("Free Protocol (TCP/IP)")};
}

} // namespace merlo
