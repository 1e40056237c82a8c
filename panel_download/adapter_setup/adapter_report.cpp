#include "panel_download/adapter_setup/adapter_report.h"

#include "platform/device_text.h"
#include "platform/interface_language.h"
#include "platform/network_adapters.h"

#include <algorithm>

namespace adapter_setup {

namespace {

// 1-based position, 0 when absent, as the positions are compared and summed below.
qsizetype position(const QString &text, const QString &piece)
{
    return text.indexOf(piece) + 1;
}

const QString localConnection() { return QStringLiteral("本地连接 "); }
const QString ethernet() { return QStringLiteral("以太网 "); }

// The number after the prefix, when the connection is the prefix and a number that may stand
// last in the PC's address: 222 is the panel's own.
int connectionNumber(const QString &connection, const QString &prefix)
{
    if (prefix.isEmpty() || !connection.startsWith(prefix))
        return kNoAdapterNumber;
    const QString digits = connection.mid(prefix.size());
    if (digits.isEmpty() || !std::ranges::all_of(digits, [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        return kNoAdapterNumber;
    const int number = digits.toInt();
    return number >= 1 && number <= 254 && number != 222 ? number : kNoAdapterNumber;
}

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

std::vector<AdapterBlock> adapterBlocks(const QString &text)
{
    std::vector<AdapterBlock> blocks;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString plain = line.trimmed();
        // A heading starts at the margin and ends in a colon; "Windows IP 配置" and the lines of
        // an adapter are no headings.
        const bool heading = !line.isEmpty() && !line[0].isSpace() && plain.endsWith(QLatin1Char(':'));
        if (heading) {
            QString name = plain.chopped(1);
            for (const QString &kind : {QStringLiteral("适配器 "), QStringLiteral("adapter ")}) {
                const qsizetype at = name.indexOf(kind);
                if (at >= 0) {
                    name = name.mid(at + kind.size());
                    break;
                }
            }
            blocks.push_back({name.trimmed(), line + QLatin1Char('\n'), {}});
        } else if (!blocks.empty()) {
            blocks.back().body += line + QLatin1Char('\n');
            const QString label = QString::fromUtf8(platform::kInterfaceLabel).trimmed();
            if (plain.startsWith(label))
                blocks.back().interfaceName = plain.mid(label.size()).trimmed();
        }
    }
    return blocks;
}

AdapterFinding analyseAdapterReport(const QString &text, const QString &currentPrefix)
{
    AdapterFinding finding;
    finding.prefix = currentPrefix;
    for (const QString &description : panelAdapterDescriptions())
        finding.panelAdapter = finding.panelAdapter || position(text, description) > 0;
    if (!finding.panelAdapter) {
        finding.prefixWithoutPanel = !currentPrefix.isEmpty() && text.contains(currentPrefix);
        return finding;
    }
    if (text.contains(localConnection()))
        finding.prefix = localConnection();
    else if (text.contains(ethernet()))
        finding.prefix = ethernet();
    // The panel's connection is the one whose own block holds the description: summing
    // positions over the whole report picked a neighbour's connection once two adapters were
    // listed, and gave its address away.
    for (const AdapterBlock &block : adapterBlocks(text)) {
        const bool panel = std::ranges::any_of(panelAdapterDescriptions(),
                                               [&](const QString &d) { return block.body.contains(d); });
        if (!panel)
            continue;
        finding.addressReady = block.body.contains(QLatin1String(kPanelNetwork));
        finding.adapterNumber = connectionNumber(block.connection, finding.prefix);
        if (finding.adapterNumber != kNoAdapterNumber) {
            finding.connection = block.connection;
            // Our own report names the interface; a report without it is Windows' layout, where
            // the connection name is what the tool takes.
            finding.interfaceName = block.interfaceName.isEmpty() ? block.connection : block.interfaceName;
        }
        break;
    }
    return finding;
}

AdapterFinding analyseAdapters(const QList<platform::NetworkAdapter> &adapters, const QString &currentPrefix)
{
    AdapterFinding finding;
    finding.prefix = currentPrefix;
    const auto describesPanel = [](const platform::NetworkAdapter &adapter) {
        return adapter.driver == QLatin1String(kPanelDriver)
               && std::ranges::any_of(panelAdapterDescriptions(), [&](const QString &d) { return adapter.description.contains(d); });
    };
    const auto panel = std::ranges::find_if(adapters, describesPanel);
    if (panel == adapters.end()) {
        finding.prefixWithoutPanel = !currentPrefix.isEmpty() && !adapters.isEmpty()
                                     && platform::adapterConnectionName(0).startsWith(currentPrefix);
        return finding;
    }
    finding.panelAdapter = true;
    const QString connection = platform::adapterConnectionName(std::distance(adapters.begin(), panel));
    finding.prefix = ethernet();
    finding.addressReady = std::ranges::any_of(panel->ipv4, [](const auto &entry) { return entry.first.startsWith(QLatin1String(kPanelNetwork)); });
    finding.interfaceIndex = panel->interfaceIndex;
    // A name the kernel accepted may still hold characters no one can read back; such an
    // interface is shown but never set up.
    if (platform::deviceText(panel->interfaceName) != panel->interfaceName || panel->interfaceName.isEmpty())
        return finding;
    finding.adapterNumber = connectionNumber(connection, finding.prefix);
    if (finding.adapterNumber != kNoAdapterNumber) {
        finding.connection = connection;
        finding.interfaceName = panel->interfaceName;
    }
    return finding;
}

std::optional<QString> addressOutcome(bool failedToStart, bool crashed, int exitCode, const QString &said, bool chinese)
{
    if (failedToStart)
        return platform::zhEn(chinese, " 无法启动设置命令", " the set-up command could not be started");
    if (crashed)
        return platform::zhEn(chinese, " 设置命令被中止", " the set-up command was stopped");
    if (exitCode == 0)
        return std::nullopt;
    QString reason = QStringLiteral(" ") + (said.isEmpty() ? platform::zhEn(chinese, "退出码 ", "exit code ") + QString::number(exitCode) : said);
    // Changing an address needs rights a desktop user has only through NetworkManager.
    const QString lower = said.toLower();
    if (lower.contains(QStringLiteral("not permitted")) || lower.contains(QStringLiteral("not authorized"))
        || lower.contains(QStringLiteral("permission")))
        reason += platform::zhEn(chinese, "（没有修改网卡地址的权限）", " (no right to change adapter addresses)");
    return reason;
}

QString connectionName(const QString &prefix, int adapterNumber) { return prefix + QString::number(adapterNumber); }

QString adapterAddress(int adapterNumber) { return QLatin1String(kPanelNetwork) + QString::number(adapterNumber); }

} // namespace adapter_setup
