#include "panel_download/main_window.h"

namespace morvane {

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Morvane"));
    resize(640, 420);
}

} // namespace morvane
