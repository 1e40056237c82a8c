/*
 * Turns the label settings into a list of placed texts and sends that list to the printer library,
 * one call per item. The caller runs poll on each tick and calls print when it answers true; poll
 * has by then stored the new serial or barcode that print will use. A print fills empty fields,
 * composes the entries from the settings, sorts them from top to bottom and then opens the port,
 * draws, prints and closes. The settings are shared state: both poll and print change them.
 */
#include "records/label_printing/label_printer.h"

#include "outside/tsclib/tsclib.h"
#include "shell/registers/register_text.h"

#include <limits>
#include <vector>

namespace labels {

// Each part is padded with zeros before it is joined, so the length for a model stays fixed: year
// 2007 gives yy = 7 and y2 = "07". Model 0 and numbers outside 1..7 take the default, yymmdd.
QString dateText(const QDate &date, int model)
{
    const int yy = date.year() % 100;
    const QString y2 = QStringLiteral("%1").arg(yy, 2, 10, QLatin1Char('0'));
    const QString y4 = QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    const QString m = QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
    const QString d = QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
    switch (model) {
    case 1: return m + d + y2;
    case 2: return y4 + m + d;
    case 3: return m + d + y4;
    case 4: return y2 + u'-' + m + u'-' + d;
    case 5: return y4 + u'-' + m + u'-' + d;
    case 6: return y2 + u'/' + m + u'/' + d;
    case 7: return y4 + u'/' + m + u'/' + d;
    default: return y2 + m + d;
    }
}

// With serialChr 5 the width is 6: serial 42 becomes "000042", while 1234567 keeps its seven
// digits.
QString serialText(uint32_t serial, int serialChr)
{
    return QStringLiteral("%1").arg(serial, serialChr + 1, 10, QLatin1Char('0'));
}

// "0099" becomes "100", as leading zeros do not survive the conversion. "V2.96" is not a number
// and becomes "1"; the largest 64-bit value also restarts at "1", because adding to it would
// overflow.
QString nextProductCode(const QString &code)
{
    bool ok = false;
    qlonglong value = code.trimmed().toLongLong(&ok);
    if (!ok || value == std::numeric_limits<qlonglong>::max())
        value = 0;
    return QString::number(value + 1);
}

void sortByY(TTSCOutRecord &record)
{
    auto &items = record.items;
    // After each pass the largest y of the unsorted part stands at index pass, so the next pass
    // can stop one earlier. The strict comparison leaves equal neighbours alone: the design
    // positions come out as items 1, 2, 5, 6, 3, 4, 7. The array must not be empty, or size() - 1
    // would wrap around.
    for (size_t pass = items.size() - 1; pass >= 1; --pass)
        for (size_t i = 0; i < pass; ++i)
            if (items[i].y > items[i + 1].y)
                std::swap(items[i], items[i + 1]);
}

void LabelPrinter::compose(const QDate &today)
{
    const QString date = settings.items[3].use ? dateText(today, settings.dateModel) : QString();
    // Sorting has moved the entries since the last print, so the flags of all of them are cleared
    // before any is filled by index again.
    for (TscItem &entry : record.items) {
        entry.use = 0;
        entry.barcode = 0;
    }
    // The order must match settings.items. The barcode stands here twice: index 5 is drawn as
    // bars, index 6 as readable text with its own place.
    const std::array<QString, kItemCount> texts{settings.company, settings.product, settings.productCode, date,
                                                serialText(lastSerial_, settings.serialChr), settings.barcode,
                                                settings.barcode};
    for (size_t i = 0; i < record.items.size(); ++i) {
        const ItemPlace &place = settings.items[i];
        if (!place.use)
            continue;
        TscItem &entry = record.items[i];
        // The casts to 16 bits lose nothing for settings that went through clamped(), which holds
        // positions to 0..999 and heights to 0..100.
        entry = {static_cast<uint16_t>(place.x), static_cast<uint16_t>(place.y), static_cast<uint16_t>(place.height), 1,
                 texts[i], static_cast<uint8_t>(i == 5 ? 1 : 0), static_cast<int>(i + 1)};
    }
}

PrintResult LabelPrinter::print(PrintOrigin origin, const QDate &today, tsclib::Tsclib &library)
{
    (void)origin;   // the form shows the warning for a button press; a poll stays silent
    if (settings.printerName.isEmpty())
        settings.printerName = QStringLiteral("TSC TTP-244 Plus");
    if (settings.company.isEmpty())
        settings.company = QStringLiteral("velno Automation");
    if (settings.product.isEmpty())
        settings.product = QStringLiteral("Orvex");
    if (settings.productCode.isEmpty())
        settings.productCode = QStringLiteral("V2.96");
    // Checked before compose and before the port is opened, so an empty barcode leaves the record
    // and the printer untouched.
    if (settings.barcode.isEmpty())
        return PrintResult::EmptyBarcode;
    compose(today);
    sortByY(record);

    bool taken = library.openport(settings.printerName) == 1;
    // The call stands left of && so that it is made even after an earlier one was refused; the
    // other way round, one refusal would skip the rest, closeport included.
    taken = library.clearbuffer() == 1 && taken;
    taken = library.sendcommand(QStringLiteral("DIRECTION 1")) == 1 && taken;
    info.clear();
    for (const TscItem &entry : record.items) {
        if (!entry.use)
            continue;
        if (entry.barcode) {
            taken = library.barcode(QString::number(entry.x), QString::number(entry.y), QString::number(settings.cType),
                                    QString::number(entry.height), QStringLiteral("0"), QStringLiteral("0"),
                                    QString::number(settings.narrow), QString::number(settings.wide), entry.text)
                        == 1
                    && taken;
            // Each printed item adds six lines to the pane: a blank one, the heading, X, Y, H and
            // the text.
            info << QString() << QStringLiteral("★条码输出");
        } else {
            taken = library.windowsfont(entry.x, entry.y, entry.height, 0, 2, 0, QStringLiteral("标楷体"), entry.text) == 1 && taken;
            info << QString() << QStringLiteral("※字符输出");
        }
        info << QStringLiteral("X:%1").arg(entry.x) << QStringLiteral("Y:%1").arg(entry.y)
             << QStringLiteral("H:%1").arg(entry.height) << entry.text;
    }
    taken = library.printlabel(QStringLiteral("1"), QStringLiteral("1")) == 1 && taken;
    if (settings.formFeed)
        taken = library.formfeed() == 1 && taken;
    taken = library.closeport() == 1 && taken;
    if (settings.increment)
        settings.productCode = nextProductCode(settings.productCode);
    return taken ? PrintResult::Sent : PrintResult::Refused;
}

bool LabelPrinter::feed(tsclib::Tsclib &library) const
{
    const bool opened = library.openport(settings.printerName) == 1;
    const bool fed = library.formfeed() == 1;
    // closeport comes first in the expression so that it runs whatever the two calls before it
    // returned.
    return library.closeport() == 1 && opened && fed;
}

uint32_t LabelPrinter::registerSerial(const registers::WordImage &words) const
{
    if (settings.serial32)
        return words.read32(kInternalArea, settings.serialReg);
    return words.read(kInternalArea, settings.serialReg);
}

bool LabelPrinter::poll(const registers::WordImage &words)
{
    // lastSerial_ starts at 0, so a register that holds 0 at the start prints nothing, while any
    // other value is due on the first tick. The value is stored before the print, which means a
    // refused print is not repeated until the register changes.
    if (settings.mode == PrintMode::OnSerialChange) {
        const uint32_t serial = registerSerial(words);
        if (serial == lastSerial_)
            return false;
        lastSerial_ = serial;
        return true;
    }
    if (settings.mode == PrintMode::OnBarcodeChange) {
        const QString text =
            registers::readRegisterText(words, kInternalArea, settings.barSourceId, settings.barcodeLength());
        // The barcode field itself is the memory in this mode: a register text equal to the
        // barcode loaded from the settings causes no print, and a barcode changed elsewhere is
        // overwritten on the next tick.
        if (text == settings.barcode)
            return false;
        settings.barcode = text;
        return true;
    }
    return false;
}

} // namespace labels
