// The main window's side of the run options dialog.
#include "shell/orvex/main_form.h"

#include "platform/access_database.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/main_form_link.h"
#include "shell/orvex/run_options_form.h"
#include "shell/orvex/user_form_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>

namespace orvex {

namespace {

// Holds no state of its own: each call looks up the main window again. While there is none, the
// dialog gets default options and an empty host, and applied options are dropped.
class ShellRunOptionsSite final : public RunOptionsSite {
public:
    run_options::RunOptions runOptions() const override
    {
        const TMainForm *form = forms().MainForm;
        return form != nullptr ? form->runOptions() : run_options::RunOptions{};
    }
    void applyRunOptions(const run_options::RunOptions &options) override
    {
        if (TMainForm *form = forms().MainForm)
            form->applyRunOptions(options);
    }
    QString connectedHost() const override
    {
        const TMainForm *form = forms().MainForm;
        return form != nullptr ? form->connectedHost() : QString();
    }
};

} // namespace

// Built on the first call and kept until the program ends; callers get a reference and own
// nothing.
RunOptionsSite &shellRunOptionsSite()
{
    static ShellRunOptionsSite site;
    return site;
}

run_options::RunOptions TMainForm::runOptions() const
{
    // The values are matched to RunOptions by position, so this order must follow the order of its
    // members.
    return {settings_.runModel, settings_.tcpStartPort, settings_.injStop, settings_.injStopDV, settings_.sqlModel};
}

void TMainForm::applyRunOptions(const run_options::RunOptions &options)
{
    takeRunOptions(settings_, options);
    // The link mode alone decides which boxes can be edited; both link-port boxes switch together.
    const run_options::PortBoxes boxes = run_options::portBoxesFor(options.linkMode);
    TCPPort->setEnabled(boxes.forwardingPort);
    ComPort1->setEnabled(boxes.linkPorts);
    ComPort2->setEnabled(boxes.linkPorts);

    // The host box takes the rows the dialog may have changed, and keeps what it showed.
    if (userData_) {
        // A database the window already holds is used again; otherwise one is opened just for this
        // reload and released at the end of the branch.
        reloadHostBox(userData_->database());
    } else if (const auto opened = openUserData()) {
        reloadHostBox(opened->database());
    }
}

// A list that cannot be read leaves the box as it was.
void TMainForm::reloadHostBox(const QSqlDatabase &database)
{
    QSqlQuery hosts(database);
    if (!hosts.exec(QStringLiteral("SELECT Name FROM Server")))
        return;
    // Saved before clear(), which empties the edit field; the first item added would then become
    // the current text. Restoring it last also keeps a typed host that is not in the list.
    const QString text = ComboBox1->currentText();
    ComboBox1->clear();
    while (hosts.next())
        ComboBox1->addItem(hosts.value(0).toString());
    ComboBox1->setEditText(text);
}

} // namespace orvex
