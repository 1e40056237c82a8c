// Composing and printing a label, and the 100 ms poll of the automatic modes, without a window:
// the form copies its fields into settings before a print and shows what the print changed.
#pragma once

#include "records/label_printing/label_settings.h"
#include "shell/registers/register_images.h"

#include <QDate>
#include <QStringList>

namespace tsclib {
class Tsclib;
}

namespace labels {

struct TscItem {
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t height = 0;
    uint8_t use = 0;
    QString text;
    uint8_t barcode = 0;
    int item = 0;   // 1..7, which item this entry holds after sorting
};

// The label being composed; kept between prints, so an item that is switched off keeps what
// it held at the last print.
struct TTSCOutRecord {
    std::array<TscItem, kItemCount> items;
};

// Today's date in format 0..7 (yy is the year modulo 100).
QString dateText(const QDate &date, int model);
// The serial number with "0"s in front up to serialChr + 1 characters; a longer one is not cut.
QString serialText(uint32_t serial, int serialChr);
// The product code after a print with auto-increment: its number + 1; a text that is not a
// number counts as 0.
QString nextProductCode(const QString &code);
// Six bubble passes over the seven entries by ascending y; equal y keep their order.
void sortByY(TTSCOutRecord &record);

enum class PrintOrigin { Button, Poll };
enum class PrintResult { Sent, EmptyBarcode, Refused };

class LabelPrinter {
public:
    LabelSettings settings;
    TTSCOutRecord record;
    QStringList info;   // the info pane's lines of the last print

    // Fills empty fields, composes, sorts and makes the library calls; with auto-increment the
    // product code moves on. Refused means the library refused a call: nothing was sent.
    PrintResult print(PrintOrigin origin, const QDate &today, tsclib::Tsclib &library);
    // "手动进纸": one label fed.
    bool feed(tsclib::Tsclib &library) const;

    // One tick in mode 1 or 2: true when the register changed and a print is due. Mode 2
    // puts the new text into the barcode field first.
    bool poll(const registers::WordImage &words);

    uint32_t lastSerial() const { return lastSerial_; }

private:
    void compose(const QDate &today);
    uint32_t registerSerial(const registers::WordImage &words) const;

    uint32_t lastSerial_ = 0;   // unsigned: a 32-bit serial past 2^31 still counts up
};

} // namespace labels
