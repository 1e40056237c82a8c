#include "panel_download/adapter_setup/adapter_report.h"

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
            blocks.push_back({name.trimmed(), line + QLatin1Char('\n')});
        } else if (!blocks.empty()) {
            blocks.back().body += line + QLatin1Char('\n');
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
        for (int n = 2; n <= 9; ++n) {
            if (block.connection == connectionName(finding.prefix, n)) {
                finding.adapterNumber = n;
                finding.connection = block.connection;
            }
        }
        break;
    }
    return finding;
}

std::optional<QString> addressOutcome(bool failedToStart, bool crashed, int exitCode, const QString &said, bool chinese)
{
    const auto say = [chinese](const char *zh, const char *en) { return QString::fromUtf8(chinese ? zh : en); };
    if (failedToStart)
        return say(" 无法启动设置命令", " the set-up command could not be started");
    if (crashed)
        return say(" 设置命令被中止", " the set-up command was stopped");
    if (exitCode == 0)
        return std::nullopt;
    QString reason = QStringLiteral(" ") + (said.isEmpty() ? say("退出码 ", "exit code ") + QString::number(exitCode) : said);
    // Changing an address needs rights a desktop user has only through NetworkManager.
    const QString lower = said.toLower();
    if (lower.contains(QStringLiteral("not permitted")) || lower.contains(QStringLiteral("not authorized"))
        || lower.contains(QStringLiteral("permission")))
        reason += say("（没有修改网卡地址的权限）", " (no right to change adapter addresses)");
    return reason;
}

QString connectionName(const QString &prefix, int adapterNumber) { return prefix + QString::number(adapterNumber); }

QString adapterAddress(int adapterNumber) { return QLatin1String(kPanelNetwork) + QString::number(adapterNumber); }

} // namespace adapter_setup
