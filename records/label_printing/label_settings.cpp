/*
 * Moves the label settings between memory and section Configure of an INI file. Reading takes
 * every key with a fallback and passes the result through clamped(), so out-of-range numbers in
 * the file do not reach the poll or the print. Writing stores the same keys without clamping and
 * reports the outcome of the final save. A key added to one side has to be added to the other, or
 * its value is lost between runs.
 */
#include "records/label_printing/label_settings.h"

#include "platform/ini_file.h"

#include <algorithm>

namespace labels {

namespace {

// Shared by reading and writing, which must name the same section to find each other's keys.
const QString kSection = QStringLiteral("Configure");

} // namespace

// Works on a copy and returns it, so the result must be assigned back. A position of 1200 becomes
// 999 and one of -5 becomes 0. Texts, flags and the mode pass through unchanged.
LabelSettings clamped(LabelSettings s)
{
    for (ItemPlace &item : s.items) {
        item.x = std::clamp(item.x, 0, 999);
        item.y = std::clamp(item.y, 0, 999);
        item.height = std::clamp(item.height, 0, 100);
    }
    s.dateModel = std::clamp(s.dateModel, 0, 7);
    s.serialReg = std::clamp(s.serialReg, 0, kHighestAddress);
    s.serialChr = std::clamp(s.serialChr, 0, 9);
    s.barSourceId = std::clamp(s.barSourceId, 0, kHighestAddress);
    // An index, not a length: 0..24 gives a barcodeLength() of 2 to 50 characters.
    s.barSourceLn = std::clamp(s.barSourceLn, 0, 24);
    s.cType = std::clamp(s.cType, 0, 999);
    s.narrow = std::clamp(s.narrow, 0, 99);
    s.wide = std::clamp(s.wide, 0, 99);
    return s;
}

bool readLabelSettings(const platform::IniFile &ini, LabelSettings &s)
{
    // Leaves before any field is touched; past this point every setting is overwritten, from the
    // file or from a fallback.
    if (!ini.fileExists())
        return false;
    auto integer = [&ini](const QString &key, int fallback) { return ini.readInteger(kSection, key, fallback); };
    for (int i = 0; i < kItemCount; ++i) {
        ItemPlace &item = s.items[static_cast<size_t>(i)];
        // Key numbers count from 1 and the array from 0: items[0] is stored as XXV1, YYV1, HHV1
        // and USE1.
        const QString n = QString::number(i + 1);
        item.x = integer(QStringLiteral("XXV") + n, 0);
        item.y = integer(QStringLiteral("YYV") + n, 0);
        item.height = integer(QStringLiteral("HHV") + n, 0);
        // A missing flag switches the item off, although a new ItemPlace starts switched on.
        item.use = integer(QStringLiteral("USE") + n, 0) != 0;
    }
    s.printerName = ini.readString(kSection, QStringLiteral("BAR_E0"), QStringLiteral("TSC TTP-244 Plus"));
    // The fields take their own design texts when a key is missing.
    s.company = ini.readString(kSection, QStringLiteral("BAR_E1"), QStringLiteral("velno automatization "));
    s.product = ini.readString(kSection, QStringLiteral("BAR_E2"), QStringLiteral("Orvex"));
    s.productCode = ini.readString(kSection, QStringLiteral("BAR_E3"), QStringLiteral("V2.96"));
    // The key numbers jump from BAR_E3 to BAR_E5; no BAR_E4 is read or written.
    s.barcode = ini.readString(kSection, QStringLiteral("BAR_E5"), QStringLiteral("12345678"));
    s.dateModel = integer(QStringLiteral("DateModel"), 0);
    // The fallbacks here differ from the initial values in LabelSettings: a file without SerialREG
    // gives register 0, not 2000, and one without SerialCHR gives 0, not 5.
    s.serialReg = integer(QStringLiteral("SerialREG"), 0);
    // Only 1 selects 32 bits; any other number means 16, unlike the flags below, where every
    // nonzero value counts as on.
    s.serial32 = integer(QStringLiteral("SerialLEN"), 0) == 1;
    s.serialChr = integer(QStringLiteral("SerialCHR"), 0);
    s.barSourceId = integer(QStringLiteral("BAR_ID"), 1000);
    s.barSourceLn = integer(QStringLiteral("BAR_LN"), 9);
    s.cType = integer(QStringLiteral("CType"), 128);
    s.narrow = integer(QStringLiteral("Narrow"), 2);
    s.wide = integer(QStringLiteral("Wide"), 3);
    const int mode = integer(QStringLiteral("BAR_MO"), 0);
    // The mode is checked here because clamped() does not look at it: numbers other than 1 and 2
    // fall back to printing by hand, so a damaged value starts no automatic print.
    s.mode = mode == 1 ? PrintMode::OnSerialChange : mode == 2 ? PrintMode::OnBarcodeChange : PrintMode::ByHand;
    s.formFeed = integer(QStringLiteral("Formfeed"), 0) != 0;
    s.increment = integer(QStringLiteral("BARINC"), 0) != 0;
    s = clamped(s);
    return true;
}

// Values go out as they stand; one that is out of range is brought back by clamped() at the next
// read.
bool writeLabelSettings(platform::IniFile &ini, const LabelSettings &s)
{
    for (int i = 0; i < kItemCount; ++i) {
        const ItemPlace &item = s.items[static_cast<size_t>(i)];
        const QString n = QString::number(i + 1);
        ini.writeInteger(kSection, QStringLiteral("XXV") + n, item.x);
        ini.writeInteger(kSection, QStringLiteral("YYV") + n, item.y);
        ini.writeInteger(kSection, QStringLiteral("HHV") + n, item.height);
        ini.writeInteger(kSection, QStringLiteral("USE") + n, item.use ? 1 : 0);
    }
    ini.writeString(kSection, QStringLiteral("BAR_E0"), s.printerName);
    ini.writeString(kSection, QStringLiteral("BAR_E1"), s.company);
    ini.writeString(kSection, QStringLiteral("BAR_E2"), s.product);
    ini.writeString(kSection, QStringLiteral("BAR_E3"), s.productCode);
    ini.writeString(kSection, QStringLiteral("BAR_E5"), s.barcode);
    ini.writeInteger(kSection, QStringLiteral("DateModel"), s.dateModel);
    ini.writeInteger(kSection, QStringLiteral("SerialREG"), s.serialReg);
    ini.writeInteger(kSection, QStringLiteral("SerialLEN"), s.serial32 ? 1 : 0);
    ini.writeInteger(kSection, QStringLiteral("SerialCHR"), s.serialChr);
    ini.writeInteger(kSection, QStringLiteral("BAR_ID"), s.barSourceId);
    ini.writeInteger(kSection, QStringLiteral("BAR_LN"), s.barSourceLn);
    ini.writeInteger(kSection, QStringLiteral("CType"), s.cType);
    ini.writeInteger(kSection, QStringLiteral("Narrow"), s.narrow);
    ini.writeInteger(kSection, QStringLiteral("Wide"), s.wide);
    // The enumerators carry the numbers of the file, 0, 1 and 2, so renumbering PrintMode would
    // change the meaning of stored files.
    ini.writeInteger(kSection, QStringLiteral("BAR_MO"), static_cast<int>(s.mode));
    ini.writeInteger(kSection, QStringLiteral("Formfeed"), s.formFeed ? 1 : 0);
    ini.writeInteger(kSection, QStringLiteral("BARINC"), s.increment ? 1 : 0);
    return ini.save();
}

} // namespace labels
