// The label's settings as the form holds them and as TSCCtrl.TSC stores them.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace platform {
class IniFile;
}

namespace labels {

inline constexpr int kItemCount = 7;
inline constexpr int kInternalArea = 1;       // word area 1, the $ registers
inline constexpr int kHighestAddress = 8199;

struct ItemPlace {
    int x = 0;
    int y = 0;
    int height = 0;
    bool use = true;
};

enum class PrintMode { ByHand = 0, OnSerialChange = 1, OnBarcodeChange = 2 };

struct LabelSettings {
    // The design positions of items 1..7: company, product, code, date, serial, barcode, its text.
    std::array<ItemPlace, kItemCount> items{{{5, 20, 30}, {5, 50, 30}, {5, 168, 30}, {100, 168, 30}, {5, 50, 30},
                                             {5, 80, 80}, {5, 168, 80}}};
    QString printerName = QStringLiteral("TSC TTP-244 Plus");   // Edit0
    QString company = QStringLiteral("velno automatization ");  // Edit1
    QString product = QStringLiteral("Orvex");                  // Edit2
    QString productCode = QStringLiteral("V2.96");              // Edit3
    QString barcode = QStringLiteral("12345678");               // Edit5
    int dateModel = 0;
    int serialReg = 2000;
    bool serial32 = false;        // SerialLEN 1: low word first
    int serialChr = 5;            // at least serialChr + 1 digits
    int barSourceId = 1000;
    int barSourceLn = 9;          // 2 x index + 2 characters
    int cType = 128;
    int narrow = 2;
    int wide = 3;
    PrintMode mode = PrintMode::ByHand;
    bool formFeed = false;        // "自动进纸"
    bool increment = false;       // "自动条码递增"

    int barcodeLength() const { return 2 * barSourceLn + 2; }
};

// Every value brought into its control's range: positions 0..999, heights 0..100, addresses
// 0..8199 (a file cannot point the poll past the internal registers), list indexes within
// their lists.
LabelSettings clamped(LabelSettings s);

// Reads section Configure; a key the file lacks takes the value this file format has always
// given it (0 for positions, flags and addresses, the field texts of the form). A file that
// does not exist is not read: settings keep what they hold. False when nothing was read.
bool readLabelSettings(const platform::IniFile &ini, LabelSettings &settings);
// Writes every key in the order the file has always had: item by item X, Y, H and use flag,
// then the fields and options. False when the file could not be written.
bool writeLabelSettings(platform::IniFile &ini, const LabelSettings &settings);

} // namespace labels
