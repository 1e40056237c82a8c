/*
 * Turns a parsed request into the caption, title, sizes, tag and texts the dialog starts with,
 * without touching a control. dialogSetup begins with Chinese texts and the tag for other jobs,
 * then changes what the job mode and language letter ask for. Everything is returned by value, so
 * nothing is shared between calls.
 */
#include "list_export/job/dialog_setup.h"

namespace folivo {

// Also the texts of a request without a job mode. The choices 0, 0 and 2 match the defaults of
// DialogState.
DialogTexts chineseDialogTexts()
{
    DialogTexts texts;
    texts.label2 = QStringLiteral("标题内容:");
    texts.label1 = QStringLiteral("标题字号:");
    texts.label3 = QStringLiteral("数据字号:");
    texts.label4 = QStringLiteral("表头颜色:");
    texts.ok = QStringLiteral("确定(&Y)");
    texts.panel1 = QStringLiteral(" 标题颜色");
    texts.panel2 = QStringLiteral(" 数据颜色");
    texts.color01 = {{QStringLiteral("单色"), QStringLiteral("彩色"), QStringLiteral("单反色"), QStringLiteral("彩反色")}, 0};
    texts.color02 = {{QStringLiteral("单色"), QStringLiteral("彩色")}, 0};
    texts.comboBox1 = {{QStringLiteral("黑白"), QStringLiteral("4灰"), QStringLiteral("16灰")}, 2};
    return texts;
}

// The English lists are refilled, which leaves them without a choice.
DialogTexts englishDialogTexts()
{
    DialogTexts texts;
    texts.label2 = QStringLiteral("CaptionContent:");
    texts.label1 = QStringLiteral("CaptionFontsize:");
    texts.label3 = QStringLiteral("DataFontsize:");
    texts.label4 = QStringLiteral("DataColor:");
    texts.ok = QStringLiteral("OK");
    texts.panel1 = QStringLiteral(" Caption Color");
    texts.panel2 = QStringLiteral(" Data Color");
    texts.color01 = {{QStringLiteral("Single"), QStringLiteral("Color"), QStringLiteral("Sin.Rev."), QStringLiteral("Col.Rev.")}, -1};
    texts.color02 = {{QStringLiteral("Single"), QStringLiteral("Color")}, -1};
    texts.comboBox1 = {{QStringLiteral("Black"), QStringLiteral("4 Ash"), QStringLiteral("16 Ash")}, -1};
    // These two are set for English only; the Chinese texts keep 0 for both, which leaves the
    // form's own margin and width.
    texts.panel3Left = 130;
    texts.extraWidth = 55;
    return texts;
}

DialogSetup dialogSetup(const records::ParsedExportRequest &request)
{
    DialogSetup setup;
    setup.caption = QStringLiteral("输出");
    setup.title = request.title;
    setup.texts = chineseDialogTexts();
    // Returns before the letters are read: the tag stays kOtherJobTag and the sizes stay unset.
    if (request.jobMode.isEmpty())
        return setup;
    if (request.isListJob())
        setup.tag = kRecordListTag;
    const QChar job = request.jobLetter();
    const QChar language = request.languageLetter();
    // The whole mode is compared, so any other mode with the job letter E keeps the Chinese
    // caption.
    if (request.jobMode == QStringLiteral("E1")) {
        setup.caption = QStringLiteral("Export");
    } else if (job != u'E') {
        // Jobs other than E start with fixed sizes, and their title is extended as well: a title
        // "List" with another language letter than 0 becomes "List Print".
        setup.titleSize = 20;
        setup.dataSize = 12;
        const QString print = language == u'0' ? QStringLiteral("打印") : QStringLiteral(" Print");
        setup.caption = print;
        setup.title += print;
    }
    if (language == u'1')
        setup.texts = englishDialogTexts();
    return setup;
}

} // namespace folivo
