#include "panel_download/adapter_setup/adapter_report.h"

namespace adapter_setup {

namespace {

// 1-based position, 0 when absent, as the positions are compared and summed below.
qsizetype position(const QString &text, const QString &piece)
{
    return text.indexOf(piece) + 1;
}

const QString localConnection() { return QStringLiteral("本地连接 "); }
const QString ethernet() { return QStringLiteral("以太网 "); }

} // namespace

const QStringList &panelAdapterDescriptions()
{
    static const QStringList descriptions = {QStringLiteral("Velno USB Remote Network"), QStringLiteral("DrevantHMI"),
                                             QStringLiteral("Remote NDIS"), QStringLiteral("HMI RNDIS")};
    return descriptions;
}

QString reportText(const QString &fileText)
{
    qsizetype start = 0;
    while (start < fileText.size() && (fileText[start] == QLatin1Char(' ') || fileText[start] == QLatin1Char('\r')
                                       || fileText[start] == QLatin1Char('\n')))
        ++start;
    return fileText.mid(start);
}

AdapterFinding analyseAdapterReport(const QString &text, const QString &currentPrefix)
{
    AdapterFinding finding;
    finding.prefix = currentPrefix;
    qsizetype descriptionSum = 0;
    for (const QString &description : panelAdapterDescriptions()) {
        const qsizetype at = position(text, description);
        finding.panelAdapter = finding.panelAdapter || at > 0;
        descriptionSum += at;
    }
    if (!finding.panelAdapter) {
        finding.prefixWithoutPanel = !currentPrefix.isEmpty() && text.contains(currentPrefix);
        return finding;
    }
    if (text.contains(localConnection()))
        finding.prefix = localConnection();
    else if (text.contains(ethernet()))
        finding.prefix = ethernet();
    // The panel's connection is the first numbered one listed before the panel's description.
    for (int n = 2; n <= 9; ++n) {
        const qsizetype at = position(text, connectionName(finding.prefix, n));
        if (at > 0 && at < descriptionSum) {
            finding.adapterNumber = n;
            break;
        }
    }
    finding.addressReady = text.contains(QLatin1String(kPanelNetwork));
    return finding;
}

QString connectionName(const QString &prefix, int adapterNumber) { return prefix + QString::number(adapterNumber); }

QString adapterAddress(int adapterNumber) { return QLatin1String(kPanelNetwork) + QString::number(adapterNumber); }

} // namespace adapter_setup
