// What a kind reader works with, and the readers of all element kinds.
#pragma once

#include "screen_model/element_table.h"
#include "screen_model/field_reader.h"
#include "screen_model/text_table.h"

#include <cstdint>
#include <string_view>

namespace screen_model {

struct DecodeSettings;

struct KindContext {
    FieldReader &in;
    ElementFields &e;
    TextRegion &texts;
    const DecodeSettings &settings;
    uint8_t kind;

    uint32_t u8() { return in.ReadField(1); }
    uint32_t u16() { return in.ReadField(2); }
    uint32_t u24() { return in.ReadField(3); }
    uint32_t u32() { return in.ReadField(4); }
    // Lang-3 and lang-4 line numbers are present only in projects with that many extra languages.
    bool hasLang3() const;
    bool hasLang4() const;
    // A lang-3 or lang-4 line when the project has it, otherwise the value given.
    uint32_t lang3Line(uint32_t missing);
    uint32_t lang4Line(uint32_t missing);
    // Left, Top, Width, Height, BackColor and ForeColor.
    void readCommonHead();
    void readGeometry();
};

using KindReader = void (*)(KindContext &);

// The reader of a kind 1..46; nullptr for a kind byte without a record.
KindReader ReaderOfKind(int kind);

void ReadText(KindContext &c);                 // 1
void ReadRegister(KindContext &c);             // 2
void ReadLamp(KindContext &c);                 // 3
void ReadLSTrend(KindContext &c);              // 4
void ReadVirgate(KindContext &c);              // 5
void ReadBmp(KindContext &c);                  // 6
void ReadDText(KindContext &c);                // 7
void ReadFunKey(KindContext &c);               // 8
void ReadChText(KindContext &c);               // 9, 31
void ReadDateTime(KindContext &c);             // 10, 11
void ReadRecordTable(KindContext &c);          // 12
void ReadRecipeTable(KindContext &c);          // 13
void ReadAlarmTable(KindContext &c);           // 14, 15
void ReadFlowBlock(KindContext &c);            // 16
void ReadIgnored17(KindContext &c);            // 17
void ReadGif(KindContext &c);                  // 18
void ReadMemo(KindContext &c);                 // 19
void ReadShape(KindContext &c);                // 20, 21, 22, 28
void ReadGradientBox(KindContext &c);          // 23, 24
void ReadScale(KindContext &c);                // 25
void ReadEllipse(KindContext &c);              // 26
void ReadLine(KindContext &c);                 // 27
void ReadSSTrend(KindContext &c);              // 29
void ReadXYTrend(KindContext &c);              // 30
void ReadMeter(KindContext &c);                // 32
void ReadGallopLamp(KindContext &c);           // 33
void ReadBitManipulation(KindContext &c);      // 34
void ReadGrid(KindContext &c);                 // 35
void ReadDrawLED(KindContext &c);              // 36
void ReadHand(KindContext &c);                 // 37
void ReadStaticText(KindContext &c);           // 38
void ReadTrackBar(KindContext &c);             // 39
void ReadChoice(KindContext &c);               // 40, 41, 42
void ReadAlarmMessage(KindContext &c);         // 43
void ReadFan(KindContext &c);                  // 44
void ReadSound(KindContext &c);                // 45
void ReadQRCode(KindContext &c);               // 46

} // namespace screen_model
