/*
 * Turns a port index into a link path under the machine root, and that link into its target.
 */
#include "platform/serial_ports.h"

#include "platform/machine_root.h"

#include <QFileInfo>

namespace platform {

QString serialPortLink(int portIndex)
{
    if (portIndex < 0 || portIndex >= kSerialPortCount)
        return {};
    return machineRoot() + QStringLiteral("/dosdevices/com") + QString::number(portIndex + 1);
}

QString serialPortDevice(int portIndex)
{
    const QString link = serialPortLink(portIndex);
    if (link.isEmpty())
        return {};
    const QFileInfo info(link);
    // exists() follows links and is false for a dangling one, so a link whose device is absent
    // still gives its name.
    if (!info.isSymLink() && !info.exists())
        return {};
    return info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
}

} // namespace platform
