// Orvex.ini's values to the main window's controls at start, and back before they are saved.
#include "shell/orvex/main_form.h"

#include "screen_runtime/key_pad_form/simulate_ker_frm.h"
#include "shell/orvex/forms.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>

namespace orvex {

// Only fills settings_ from the controls; nothing is written to disk here. It mirrors
// applySettings, so a new setting has to be added to both.
void TMainForm::collectSettings()
{
    settings_.comPort1 = ComPort1->currentIndex();
    settings_.comPort2 = ComPort2->currentIndex();
    settings_.linkHost = ComboBox1->currentText();
    settings_.tcpPort = TCPPort->text();
    settings_.fullShow = FullShow->isChecked();
    settings_.fontOptimize = F6->isChecked();
    settings_.volume = VolumeAdj->value();
    settings_.standardBar = T1->isChecked();
    settings_.addressBar = N8->isChecked();
    settings_.assistant = N23->isChecked();
    settings_.exitWindows = S1->isChecked();
    settings_.softKey = SoftKey->isChecked();
    settings_.printManage = PrintManage->isChecked();
    // While the key pad form exists its tag is the current value. Without it, the tag remembered
    // from applySettings or an earlier collect is saved again, so the setting is not lost.
    if (forms().SimulateKerFrm != nullptr)
        simulateKerTag_ = forms().SimulateKerFrm->Tag();
    settings_.simulateKer = simulateKerTag_;
    settings_.backdrop = backdrop_;
}

void TMainForm::applySettings()
{
    // A stored -1 becomes 0 and a stored 12 becomes 7. Without the clamp an index outside the list
    // would leave the box with nothing selected.
    ComPort1->setCurrentIndex(std::clamp(settings_.comPort1, 0, 7));
    ComPort2->setCurrentIndex(std::clamp(settings_.comPort2, 0, 7));
    ComboBox1->setEditText(settings_.linkHost);
    TCPPort->setText(settings_.tcpPort);
    FullShow->setChecked(settings_.fullShow);
    F6->setChecked(settings_.fontOptimize);
    VolumeAdj->setValue(std::clamp(settings_.volume, 0, 10));
    T1->setChecked(settings_.standardBar);
    N8->setChecked(settings_.addressBar);
    N23->setChecked(settings_.assistant);
    S1->setChecked(settings_.exitWindows);
    SoftKey->setChecked(settings_.softKey);
    PrintManage->setChecked(settings_.printManage);
    // Remembered even when the form does not exist yet, so that collectSettings can hand the same
    // value back.
    simulateKerTag_ = settings_.simulateKer;
    if (forms().SimulateKerFrm != nullptr)
        forms().SimulateKerFrm->setTag(simulateKerTag_);
    setBackdrop(settings_.backdrop);
}

} // namespace orvex
