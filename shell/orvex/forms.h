// Orvex's forms, created at start in a fixed order and living until exit.
#pragma once

#include <QDialog>

namespace orvex {

class TMainForm;
class TZemDebugAboutFrm;
class TOccurrenceFrm;
class TWindowCh;
class TNumericKeyFrm;
class TTextKeyFrm;
class TSimulateKerFrm;
class TClockInputFrm;
class TDownListFrm;
class TAnnalBufferFrm;
class TEntryFrm;
class TUserTabFrm;
class TXlsMdbFrm;
class TTSCCtrlFrm;
class TIPaddListFrm;
class TExDS6Frm;

// A form whose own work is not built yet: it exists with its name, so that the order of creation,
// the language files and lookups by name already hold.
class PlaceholderForm : public QDialog {
    Q_OBJECT
public:
    PlaceholderForm(const QString &className, QWidget *parent);
};

struct OrvexForms {
    TMainForm *MainForm = nullptr;
    QDialog *SevenZipFrm = nullptr;
    TZemDebugAboutFrm *ZemDebugAboutFrm = nullptr;
    TEntryFrm *EntryFrm = nullptr;
    TUserTabFrm *UserTabFrm = nullptr;
    TSimulateKerFrm *SimulateKerFrm = nullptr;
    TNumericKeyFrm *NumericKeyFrm = nullptr;
    TTextKeyFrm *TextKeyFrm = nullptr;
    TClockInputFrm *ClockInputFrm = nullptr;
    TIPaddListFrm *IPaddListFrm = nullptr;
    QDialog *BWLFrm = nullptr;        // a TBWLFrm (memo_book_form.h)
    TXlsMdbFrm *XlsMdbFrm = nullptr;
    TTSCCtrlFrm *TSCCtrlFrm = nullptr;
    TOccurrenceFrm *OccurrenceFrm = nullptr;
    TWindowCh *WindowCh = nullptr;
    QDialog *DbBuckupFrm = nullptr;   // a TDbBuckupFrm (db_backup_form.h)
    TAnnalBufferFrm *AnnalBufferFrm = nullptr;
    TDownListFrm *DownListFrm = nullptr;
    TExDS6Frm *ExDS6Frm = nullptr;
};

OrvexForms &forms();

// Creates the 19 forms in their order and marks the about window with the instance number.
// The main window is created first; the others are owned by it.
void createForms(int instanceNumber);
// Frees them again, the main window last.
void destroyForms();

// The forms that exist, in their order of creation: what the interface-language files walk.
QList<QObject *> formObjects();

} // namespace orvex
