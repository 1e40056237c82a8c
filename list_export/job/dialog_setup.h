// What the request makes of Folivo's dialog: job family, caption, title, spin values and the texts
// of its language. The form only copies this onto its controls.
#pragma once

#include "records/export_request/export_request_parse.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace folivo {

// The main form's Tag.
inline constexpr int kRecordListTag = 888;
inline constexpr int kOtherJobTag = 999;

// A drop-down list: its items and its choice (-1 for none).
struct ChoiceList {
    QStringList items;
    int choice = -1;
};

struct DialogTexts {
    QString label2, label1, label3, label4;   // title text, title size, data size, colour
    QString ok;
    QString panel1, panel2;                   // title colour, data colour
    ChoiceList color01;                       // screen print colour mode
    ChoiceList color02;                       // list colour mode
    ChoiceList comboBox1;                     // screen print grey levels
    int panel3Left = 0;                       // 0: where the form puts it
    int extraWidth = 0;
};

struct DialogSetup {
    int tag = kOtherJobTag;
    QString caption;
    QString title;                            // Edit1
    std::optional<int> titleSize, dataSize;   // set by print jobs only
    DialogTexts texts;
};

DialogTexts chineseDialogTexts();
DialogTexts englishDialogTexts();

DialogSetup dialogSetup(const records::ParsedExportRequest &request);

} // namespace folivo
