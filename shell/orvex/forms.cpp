#include "shell/orvex/forms.h"

#include "platform/access_database.h"
#include "platform/ini_file.h"
#include "platform/machine_root.h"
#include "records/lookup_table/lookup_store.h"
#include "records/memo_book/memo_book.h"
#include "screen_runtime/entry_dialog_forms/clock_input_frm.h"
#include "screen_runtime/entry_dialog_forms/down_list_frm.h"
#include "screen_runtime/key_pad_form/simulate_ker_frm.h"
#include "screen_runtime/numeric_keypad_form/numeric_key_frm.h"
#include "screen_runtime/screen_window/window_ch.h"
#include "screen_runtime/text_keyboard_form/text_key_frm.h"
#include "shell/orvex/input_panels.h"
#include "shell/orvex/about_form.h"
#include "shell/orvex/entry_form.h"
#include "shell/orvex/annal_buffer_form.h"
#include "shell/orvex/db_backup_form.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/memo_book_form.h"
#include "shell/orvex/recent_events.h"
#include "shell/orvex/tsc_ctrl_form.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/user_form_support.h"
#include "shell/orvex/run_options_form.h"
#include "shell/orvex/source_extraction_form.h"
#include "shell/orvex/user_tab_form.h"
#include "shell/orvex/xls_mdb_form.h"

#include <QLabel>
#include <QVBoxLayout>

#include <future>

namespace orvex {

PlaceholderForm::PlaceholderForm(const QString &className, QWidget *parent) : QDialog(parent)
{
    setObjectName(className.mid(1));
    setProperty("formClass", className);
    setWindowTitle(className.mid(1));
}

OrvexForms &forms()
{
    static OrvexForms all;
    return all;
}

namespace {

std::future<void> &formDatabasesMaking()
{
    static std::future<void> making;
    return making;
}

void awaitFormDatabases()
{
    if (auto &making = formDatabasesMaking(); making.valid())
        making.get();
}

// On a new machine the memo book's and the lookup table's files are made on a thread of their
// own while the main window is made: both wait on the disk, and their forms still open their one
// connection each on this thread when they are created.
void startMakingFormDatabases()
{
    awaitFormDatabases();
    const platform::Language language = uiLanguage();
    const QString memoPath = TBWLFrm::databasePath();
    const QString lookupPath = TXlsMdbFrm::databasePath();
    formDatabasesMaking() = std::async(std::launch::async, [=] {
        // A file that cannot be made here is tried again by its form, which says why.
        QString again;
        platform::AccessDatabase::makeMissing(memoPath, memo::memoSchema(), language, &again);
        platform::AccessDatabase::makeMissing(lookupPath, lookup::lookupSchema(), language, &again);
    });
}

} // namespace

void createForms(int instanceNumber)
{
    OrvexForms &f = forms();
    startMakingFormDatabases();
    f.MainForm = new TMainForm;
    QWidget *owner = f.MainForm;
    auto placeholder = [owner](const char *name) { return new PlaceholderForm(QLatin1String(name), owner); };
    f.SevenZipFrm = placeholder("TSevenZipFrm");
    f.ZemDebugAboutFrm = new TZemDebugAboutFrm(owner);
    f.EntryFrm = new TEntryFrm(userSettings(), owner);
    f.UserTabFrm = new TUserTabFrm(owner);
    f.SimulateKerFrm = new TSimulateKerFrm(shellKeyPadSite(), owner);
    f.NumericKeyFrm = new TNumericKeyFrm(shellKeypadSite(), owner);
    f.TextKeyFrm = new TTextKeyFrm(shellTextKeySite(), owner);
    f.ClockInputFrm = new TClockInputFrm(shellEntryDialogSite(), owner);
    f.IPaddListFrm = new TIPaddListFrm(shellRunOptionsSite(), owner);
    awaitFormDatabases();
    f.BWLFrm = new TBWLFrm(owner);
    f.XlsMdbFrm = new TXlsMdbFrm(owner);
    f.TSCCtrlFrm = new TTSCCtrlFrm(owner);
    f.OccurrenceFrm = new TOccurrenceFrm(owner);
    setRecentEventsWindow(f.OccurrenceFrm);
    // Made from here on, beside the forms and the start timer's wait, so that a new installation
    // gets its super user before the start timer reads its server list; a failure is a recent
    // event.
    startMakingUserData();
    f.WindowCh = new TWindowCh(owner);
    f.DbBuckupFrm = new TDbBuckupFrm(owner);
    f.AnnalBufferFrm = new TAnnalBufferFrm(owner);
    f.DownListFrm = new TDownListFrm(shellEntryDialogSite(), owner);
    f.ExDS6Frm = new TExDS6Frm(owner);
    f.ZemDebugAboutFrm->markInstance(instanceNumber);
}

QList<QObject *> formObjects()
{
    const OrvexForms &f = forms();
    const QList<QObject *> all = {f.MainForm, f.SevenZipFrm, f.ZemDebugAboutFrm, f.EntryFrm, f.UserTabFrm,
                                  f.SimulateKerFrm, f.NumericKeyFrm, f.TextKeyFrm, f.ClockInputFrm, f.IPaddListFrm,
                                  f.BWLFrm, f.XlsMdbFrm, f.TSCCtrlFrm, f.OccurrenceFrm, f.WindowCh,
                                  f.DbBuckupFrm, f.AnnalBufferFrm, f.DownListFrm, f.ExDS6Frm};
    QList<QObject *> existing;
    for (QObject *form : all) {
        if (form != nullptr)
            existing << form;
    }
    return existing;
}

void destroyForms()
{
    OrvexForms &f = forms();
    awaitFormDatabases();
    awaitUserData();
    setRecentEventsWindow(nullptr);
    delete f.MainForm;
    f = OrvexForms{};
}

} // namespace orvex
